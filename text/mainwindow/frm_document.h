#pragma once
// frmDocument: one document window of the editor, a child of the frame's
// MDI area holding the rich-text box rtfText. It keeps no path and no
// modified flag; what it remembers is how a plain-text file it loaded was
// encoded, so that saving it as plain text writes it back the same way.

#include "richtext/rich_text_box.h"

#include <QWidget>

#include <optional>

namespace textorvane {

extern const QString kTitle; // "Text Orvane 1.3"

class frmDocument : public QWidget {
    Q_OBJECT
public:
    explicit frmDocument(QWidget* parent = nullptr);

    orv::richtext::RichTextBox* rtfText;

    // The layout of load and resize: the box 100 twips inside every edge,
    // wrapping 400 twips before its right edge; a step that cannot be done
    // (sizes below zero) is skipped.
    void Form_Resize();

    // The plain-text format of the file last loaded, if it was plain text.
    std::optional<orv::richtext::PlainTextFormat> plainFormat;

signals:
    // The box's SelChange.
    void SelChange(frmDocument* document);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace textorvane
