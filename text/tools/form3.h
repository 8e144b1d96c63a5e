#pragma once
// Form3: the Encrypt/Decrypt window. It scrambles its own text box with
// Module1's shift; Import takes the active document's whole text, Replace
// all writes the box back over it through the format-keeping replace (a
// scrambled text has the document's length, so every character keeps its
// format and pictures stay).

#include "tools/tool_window.h"

class QPlainTextEdit;

namespace orv {
class XpBs;
}

namespace textorvane {

class EditorHost;

class Form3 : public ToolWindowBase {
    Q_OBJECT
public:
    explicit Form3(EditorHost& host, QWidget* parent = nullptr);

    QPlainTextEdit* Text1;
    orv::XpBs *Command1, *Command2, *Command3, *Command4;

    // Text1 with its line breaks as CR LF, as a document's Text has them.
    QString workingText() const;
    void setWorkingText(const QString& text);

    void Command1_Click(); // Encrypt
    void Command2_Click(); // Decrypt
    void Command3_Click(); // Replace all the text
    void Command4_Click(); // Import all the text

private:
    EditorHost& host_;
};

} // namespace textorvane
