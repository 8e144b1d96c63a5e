/*
 * Lists the tracks of drive 0 in the window and plays them through the audio engine.
 * registerCdTracks hands both jobs to the window as plug-ins and counts failed starts in a row, so
 * that automatic advance can end. Rows are added in track order, so a 0-based track number is also
 * its row index.
 */
#include "cd_tracks.h"

#include "basic/basic.h"
#include "bass_errors.h"
#include "playlist.h"

#include <QTreeWidget>
#include <algorithm>
#include <memory>

namespace orv::player {

void CheckCD(PlayerHost& host)
{
    audio::AudioEngine& e = host.engine();
    if (!e.BASS_CD_IsReady(0))
        return;
    QTreeWidget* list = host.cdplaylist();
    list->clear();
    const std::int32_t n = e.BASS_CD_GetTracks(0);
    for (std::int32_t t = 0; t < n; ++t) {
        const std::int32_t bytes = e.BASS_CD_GetTrackLength(0, std::uint32_t(t));
        auto* item = new QTreeWidgetItem;
        // A data track still gets a row, which keeps row index and track number equal. Its
        // UserRole holds the text "DATA" where an audio row holds the number.
        if (bytes == -1) {
            item->setText(0, QStringLiteral("Data Track %1").arg(t + 1));
            item->setText(1, QStringLiteral("DATA"));
            item->setData(0, Qt::UserRole, QStringLiteral("DATA"));
        } else {
            item->setText(0, QStringLiteral("Audio Track %1").arg(t + 1));
            // 35,200,000 bytes / 176,000 give 200 seconds.
            item->setText(1, FormatTime(long(basic::roundHalfEven(double(bytes) / kCdListBytesPerSecond))));
            item->setData(0, Qt::UserRole, int(t));
        }
        list->addTopLevelItem(item);
    }
}

bool PlayCDTrack(PlayerHost& host, long cdtracknumber)
{
    PlayerState& st = host.state();
    audio::AudioEngine& e = host.engine();
    if (!host.restartLibrary())
        return false;
    e.BASS_StreamFree(st.curchan);
    const std::uint32_t flags =
        st.DXVerX > 8 ? (audio::StreamAutoFree | audio::SampleFloat) : audio::StreamAutoFree;
    // A negative number would wrap to a huge unsigned track, so it skips the engine and takes the
    // failure path.
    st.curchan = cdtracknumber < 0 ? 0 : e.BASS_CD_StreamCreate(0, std::uint32_t(cdtracknumber), flags);
    if (st.curchan == 0) {
        // Read before the frees below, because later engine calls can replace the code.
        const int code = e.BASS_ErrorGetCode();
        e.BASS_StreamFree(0);
        e.BASS_Free();
        host.setTitle(QStringLiteral("Could not play Audio track %1: %2").arg(cdtracknumber + 1).arg(BassErrorText(code)));
        return false;
    }
    host.applyEffectsAndVolume();
    st.MediaType = QStringLiteral("CD");
    e.BASS_StreamPlay(st.curchan, false, 0);
    QTreeWidget* list = host.cdplaylist();
    if (QTreeWidgetItem* it = list->topLevelItem(int(cdtracknumber))) {
        list->setCurrentItem(it);
        it->setSelected(true);
    }
    host.setTitle(QStringLiteral("Audio track %1").arg(cdtracknumber + 1));
    host.setPosition(std::max<qint64>(0, e.BASS_StreamGetLength(st.curchan)), 0);
    host.setStreamLine(QStringLiteral("Audio CD - 1411 kbps"));
    host.startTimers();
    st.cdtracknumberx = cdtracknumber;
    host.setTipToCaption();
    return true;
}

void registerCdTracks(PlayerPlugins& plugins)
{
    // Shared, so that copies of the lambda use one count and it outlives this function.
    auto failedInRow = std::make_shared<int>(0);
    plugins.CheckCD = [](PlayerHost& host) { CheckCD(host); };
    plugins.PlayCDTrack = [failedInRow](PlayerHost& host, long track) {
        if (PlayCDTrack(host, track)) {
            *failedInRow = 0;
            return;
        }
        // The end-of-track timer tries the next track on its next tick; a
        // whole disc without a playable track ends that.
        if (++*failedInRow >= std::max(1, host.cdplaylist()->topLevelItemCount()) &&
            host.state().MediaType == QLatin1String("CD")) {
            // With 12 rows the twelfth failure in a row gets here; with an empty list the first
            // one does. Clearing the count gives a later start a full pass again.
            host.stopTimers();
            *failedInRow = 0;
        }
    };
}

} // namespace orv::player
