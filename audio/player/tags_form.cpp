/*
 * Shows six text boxes for one file's tag, fills them in LoadTags and writes them back in
 * SaveTags. Both work on the single current tag that xx holds, so GetTag has to run before the
 * fields are read or set. Text6 carries the file name from loading to saving.
 */
#include "tags_form.h"

#include "forms/ui_services.h"
#include "xpbs.h"
#include "xx.h"

#include <QLabel>
#include <QLineEdit>

namespace orv::player {

Form4::Form4(bool hiddenTwin, QWidget* parent) : QWidget(parent, Qt::Window), twin_(hiddenTwin)
{
    setWindowTitle(QStringLiteral("Audio Orvane 1.3"));
    setFixedSize(380, 230);
    const char* names[6] = {"Title:", "Artist:", "Album:", "Year:", "Comment:", "File:"};
    QLineEdit** boxes[6] = {&Text1, &Text2, &Text3, &Text4, &Text5, &Text6};
    for (int i = 0; i < 6; ++i) {
        auto* l = new QLabel(QString::fromLatin1(names[i]), this);
        l->setGeometry(10, 10 + 30 * i, 70, 22);
        *boxes[i] = new QLineEdit(this);
        (*boxes[i])->setGeometry(80, 10 + 30 * i, 290, 22);
    }
    // ID3v1 gives title, artist and album 30 bytes each and the year 4; these limits count
    // characters.
    Text1->setMaxLength(30);
    Text2->setMaxLength(30);
    Text3->setMaxLength(30);
    Text4->setMaxLength(4);
    Command1 = new XpBs(this, QStringLiteral("Command1"));
    Command1->setCaption(QStringLiteral("Save"));
    Command1->setGeometry(80, 192, 97, 25);
    connect(Command1, &XpBs::Click, this, [this] { SaveTags(); });
}

void Form4::LoadTags(const QString& iFilename)
{
    xx::GetTag(iFilename);
    Text1->setText(xx::boxText(xx::TagTitle()));
    Text2->setText(xx::boxText(xx::TagArtist()));
    Text3->setText(xx::boxText(xx::TagAlbum()));
    Text4->setText(xx::boxText(xx::TagYear()));
    Text5->setText(xx::boxText(xx::TagComment()));
    Text6->setText(iFilename);
}

QString Form4::SaveTags()
{
    // Another file may have become xx's current tag since LoadTags, so the file named in Text6 is
    // read again before the setters change it.
    xx::GetTag(Text6->text());
    xx::setTagTitle(Text1->text());
    xx::setTagArtist(Text2->text());
    xx::setTagAlbum(Text3->text());
    xx::setTagYear(Text4->text());
    xx::setTagComment(Text5->text());
    const QString refused = xx::PutTag();
    // A refusal returns before hide(), so the window stays open with the user's text.
    if (!refused.isEmpty()) {
        forms::msgBox(refused, forms::MsgButtons::OK, forms::MsgIcon::Exclamation);
        return refused;
    }
    if (!twin_)
        hide();
    return {};
}

} // namespace orv::player
