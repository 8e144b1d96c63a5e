#pragma once
// What the editor's commands and tool windows see of the frame: the active
// document's rich-text box (or none), asked at the moment it is used, and
// the frame itself.

class QWidget;

namespace orv::richtext {
class RichTextBox;
}

namespace textorvane {

class EditorHost {
public:
    virtual ~EditorHost() = default;
    // The active document window's box; null when no document is active.
    virtual orv::richtext::RichTextBox* activeBox() = 0;
    virtual QWidget* frame() = 0;
};

// One box and no frame: what developer tools and benchmarks hand over.
class SingleBoxHost : public EditorHost {
public:
    explicit SingleBoxHost(orv::richtext::RichTextBox& box) : box_(box) {}
    orv::richtext::RichTextBox* activeBox() override { return &box_; }
    QWidget* frame() override { return nullptr; }

private:
    orv::richtext::RichTextBox& box_;
};

} // namespace textorvane
