/*
 * Lets a caller ask for a target format through one replaceable chooser, which is the Qt dialog
 * unless another has been set. Both choosers draw on convertibleFormats and return one of its
 * offers, or nothing on cancel or when nothing fits. The dialog fills its second list from the tag
 * picked in the first; the scripted chooser takes its answers from a queue and records each
 * request.
 */
#include "wave/format_chooser.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace orv::wave {

namespace {

std::unique_ptr<FormatChooser>& installed()
{
    static std::unique_ptr<FormatChooser> c;
    return c;
}

}  // namespace

FormatChooser& formatChooser()
{
    auto& c = installed();
    if (!c)
        c = std::make_unique<QtFormatChooser>();
    return *c;
}

// A null chooser brings the Qt dialog back at the next formatChooser call. References handed out
// earlier die with the chooser replaced here.
void setFormatChooser(std::unique_ptr<FormatChooser> chooser) { installed() = std::move(chooser); }

std::optional<FormatOffer> QtFormatChooser::choose(const WaveFormat& source, QWidget* owner, const QString& title)
{
    const std::vector<FormatOffer> offers = convertibleFormats(source);
    if (offers.empty())
        return std::nullopt;
    QDialog dlg(owner);
    dlg.setWindowTitle(title);
    auto* tags = new QComboBox(&dlg);
    auto* attributes = new QComboBox(&dlg);
    tags->setObjectName("format");
    attributes->setObjectName("attributes");
    // Several offers share a tag, such as the three PCM depths, but each tag is listed once.
    for (const auto& o : offers)
        if (tags->findData(int(o.format.formatTag)) < 0)
            tags->addItem(QString::fromStdString(o.tagName), int(o.format.formatTag));
    auto fill = [&] {
        attributes->clear();
        int t = tags->currentData().toInt();
        for (std::size_t i = 0; i < offers.size(); ++i)
            if (offers[i].format.formatTag == t)
                attributes->addItem(QString::fromStdString(offers[i].description), int(i));
        // In view: the source format itself, else its rate and channels.
        int best = -1;
        // An equal format ends the search; otherwise the first with the same rate and channels
        // stays. For a 44100 Hz stereo source, A-law opens on 44100 Hz stereo.
        for (int i = 0; i < attributes->count(); ++i) {
            const WaveFormat& f = offers[std::size_t(attributes->itemData(i).toInt())].format;
            if (f == source) {
                best = i;
                break;
            }
            if (best < 0 && f.samplesPerSec == source.samplesPerSec && f.channels == source.channels)
                best = i;
        }
        if (best >= 0)
            attributes->setCurrentIndex(best);
    };
    QObject::connect(tags, &QComboBox::currentIndexChanged, &dlg, fill);
    tags->setCurrentIndex(tags->findData(int(tag::pcm)));
    // PCM comes first and is thus already current, so setting it raises no signal and the list has
    // to be filled by hand.
    fill();
    auto* form = new QFormLayout;
    form->addRow(QObject::tr("&Format:"), tags);
    form->addRow(QObject::tr("&Attributes:"), attributes);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dlg);
    layout->addLayout(form);
    layout->addWidget(buttons);
    if (dlg.exec() != QDialog::Accepted || attributes->currentIndex() < 0)
        return std::nullopt;
    return offers[std::size_t(attributes->currentData().toInt())];
}

std::optional<FormatOffer> ScriptedFormatChooser::choose(const WaveFormat& source, QWidget*, const QString& title)
{
    const std::vector<FormatOffer> offers = convertibleFormats(source);
    // Recorded before any return, so a request with no offers or no answer left is seen too.
    requests.push_back({source, title, offers.size()});
    if (answers.empty())
        return std::nullopt;
    std::optional<WaveFormat> want = answers.front();
    answers.pop_front();
    if (!want)
        return std::nullopt;
    // An answer that isn't on offer counts as a cancel, and is used up all the same.
    for (const auto& o : offers)
        if (o.format == *want)
            return o;
    return std::nullopt;
}

}  // namespace orv::wave
