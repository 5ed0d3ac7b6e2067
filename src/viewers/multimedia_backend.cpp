/*
 * Plays one media source at a time through Qt Multimedia, from a local file or from bytes held in
 * memory. Both ways of opening set the player's source and then block in wait_loaded(), which
 * calls release() when loading fails, so a failed open leaves no source behind. The play controls
 * answer with the player's error state right after the call. at_end_ links the status signal to
 * position(), and the buffer must outlive the player that reads from it.
 */
#include "viewers/multimedia_backend.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QEventLoop>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoSink>
#include <QVideoWidget>

namespace viewers {

namespace {

class QtMediaBackend : public MediaBackend {
public:
    explicit QtMediaBackend(QWidget *parent) : video_(new QVideoWidget(parent))
    {
        video_->setObjectName("video_widget");
        player_.setAudioOutput(&audio_);
        player_.setVideoOutput(video_);
        QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, [this](QMediaPlayer::MediaStatus s) {
            if (s == QMediaPlayer::EndOfMedia)
                at_end_ = true;
        });
    }

    bool open(const QString &file) override
    {
        player_.setSource(QUrl::fromLocalFile(file));
        return wait_loaded();
    }

    bool open_memory(const QByteArray &bytes, const QString &name) override
    {
        // QBuffer ignores setData() while it is open, so it is closed first and opened again once
        // it holds the new bytes.
        buffer_.close();
        buffer_.setData(bytes);
        buffer_.open(QIODevice::ReadOnly);
        // The name only hints the kind; nothing is read under it.
        player_.setSourceDevice(&buffer_, QUrl(QString::fromLatin1(QUrl::toPercentEncoding(name))));
        return wait_loaded();
    }

    void release() override
    {
        // The empty source makes the player let go of the buffer before it is closed and its bytes
        // are dropped; the other order would take the data from under a player still attached to
        // it.
        at_end_ = false;
        player_.stop();
        player_.setSource(QUrl());
        buffer_.close();
        buffer_.setData(QByteArray());
    }

    bool play() override
    {
        player_.play();
        return player_.error() == QMediaPlayer::NoError;
    }

    // Works as a toggle: a playing medium pauses, a paused one goes on, and a stopped one is left
    // as it is.
    bool pause() override
    {
        if (player_.playbackState() == QMediaPlayer::PlayingState)
            player_.pause();
        else if (player_.playbackState() == QMediaPlayer::PausedState)
            player_.play();
        return player_.error() == QMediaPlayer::NoError;
    }

    bool stop() override
    {
        player_.stop();
        return player_.error() == QMediaPlayer::NoError;
    }

    bool set_position(qint64 position) override
    {
        at_end_ = false;
        player_.setPosition(position);
        return player_.error() == QMediaPlayer::NoError;
    }

    qint64 position() const override
    {
        // At the end the device may stop a little before its stated length;
        // it stays at the end until it is moved.
        if (at_end_)
            return length();
        return player_.position();
    }

    qint64 length() const override { return player_.duration(); }

    MediaMode mode() const override
    {
        switch (player_.playbackState()) {
        case QMediaPlayer::PlayingState:
            return MediaMode::Playing;
        case QMediaPlayer::PausedState:
            return MediaMode::Paused;
        default:
            return MediaMode::Stopped;
        }
    }

    // Maps 0..1000 to the 0.0..1.0 that QAudioOutput takes: 250 gives 0.25, and 1200 is held to
    // 1000 and gives 1.0.
    void set_volume(int value) override { audio_.setVolume(float(qBound(0, value, 1000)) / 1000.0f); }

    // Prefers the resolution in the metadata; without a usable one it asks the video sink, and the
    // answer may be an empty size.
    QSize native_size() const override
    {
        const QSize meta = player_.metaData().value(QMediaMetaData::Resolution).toSize();
        if (meta.isValid() && !meta.isEmpty())
            return meta;
        return video_ && video_->videoSink() ? video_->videoSink()->videoSize() : QSize();
    }

    QWidget *display() override { return video_; }

private:
    // Loading runs on its own; the player's answer waits for it.
    bool wait_loaded()
    {
        if (!settled()) {
            // Reason: the player's answer waits for its media to load.
            QEventLoop loop;
            // Ends the loop when the player never settles; the status check below then treats the
            // load as failed. Other events of the program are handled while the loop runs, so
            // callers can be re-entered here.
            QTimer timeout;
            timeout.setSingleShot(true);
            QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
            QObject::connect(&player_, &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
            QObject::connect(&player_, &QMediaPlayer::mediaStatusChanged, &loop, [this, &loop] {
                if (settled())
                    loop.quit();
            });
            timeout.start(kMediaLoadTimeoutMs);
            loop.exec();
        }
        // Settled is not the same as loaded: InvalidMedia, EndOfMedia, an error or a timeout all
        // end the wait but fail here.
        const QMediaPlayer::MediaStatus s = player_.mediaStatus();
        const bool loaded = s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia ||
                            s == QMediaPlayer::BufferingMedia;
        if (loaded && player_.error() == QMediaPlayer::NoError)
            return true;
        release();
        return false;
    }

    // Tells whether waiting any longer is pointless: loading has come to a result, or the player
    // has reported an error in some other status.
    bool settled() const
    {
        switch (player_.mediaStatus()) {
        case QMediaPlayer::LoadedMedia:
        case QMediaPlayer::BufferedMedia:
        case QMediaPlayer::BufferingMedia:
        case QMediaPlayer::InvalidMedia:
        case QMediaPlayer::EndOfMedia:
            return true;
        default:
            return player_.error() != QMediaPlayer::NoError;
        }
    }

    // The player reads the buffer; it goes after the player.
    QBuffer buffer_;
    QAudioOutput audio_;
    QMediaPlayer player_;
    QVideoWidget *video_;
    // Set when the player reports EndOfMedia; release() and set_position() clear it.
    bool at_end_ = false;
};

}  // namespace

std::unique_ptr<MediaBackend> make_multimedia_backend(QWidget *parent)
{
    return std::make_unique<QtMediaBackend>(parent);
}

}  // namespace viewers
