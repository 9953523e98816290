// KWin's screenshot client against a fake KWin on the test's private session bus: the
// picture read out of the pipe KWin writes after its reply, and each answer that sends
// the program to the portal instead.
#include "platform/KWinScreenShot.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QImage>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

const QString kPath = QStringLiteral("/org/kde/KWin/ScreenShot2");

// A picture no screen would produce by chance.
QImage knownPicture(QSize size, QImage::Format format)
{
    QImage img(size, format);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
    return img;
}

// KWin's side, as KWin answers: the reply first, then the picture's bytes from a thread
// of its own, then the pipe closed.
class FakeKWin : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KWin.ScreenShot2")
public:
    enum Answer {
        Picture,   // the whole picture
        Refuse,    // the caller is not in a desktop file that names the interface
        Short,     // half the bytes, then the pipe closed
        Nonsense,  // a reply whose sizes do not add up
        Silent,    // never replies
    };
    Answer answer = Picture;
    QImage picture = knownPicture(QSize(640, 400), QImage::Format_ARGB32_Premultiplied);
    QVariantMap options;
    int calls = 0;
    QDBusConnection *bus = nullptr;

    ~FakeKWin() override
    {
        if (m_writer.joinable())
            m_writer.join();
    }

public slots:
    QVariantMap CaptureWorkspace(const QVariantMap &callOptions, const QDBusUnixFileDescriptor &pipe)
    {
        ++calls;
        options = callOptions;
        if (answer == Refuse) {
            sendErrorReply(QStringLiteral("org.kde.KWin.ScreenShot2.Error.NoAuthorized"),
                           QStringLiteral("The process is not authorized to take a screenshot"));
            return {};
        }
        setDelayedReply(true);
        if (answer == Silent)
            return {};
        QVariantMap results{{QStringLiteral("type"), QStringLiteral("raw")},
                            {QStringLiteral("format"), quint32(picture.format())},
                            {QStringLiteral("width"), quint32(picture.width())},
                            {QStringLiteral("height"), quint32(picture.height())},
                            {QStringLiteral("stride"), quint32(picture.bytesPerLine())}};
        if (answer == Nonsense)
            results[QStringLiteral("stride")] = quint32(picture.width()); // a quarter of a row
        bus->send(message().createReply(results));
        if (m_writer.joinable())
            m_writer.join();
        const int fd = ::dup(pipe.fileDescriptor());
        const qsizetype bytes = answer == Short ? picture.sizeInBytes() / 2 : picture.sizeInBytes();
        m_writer = std::thread([fd, bytes, data = QByteArray(reinterpret_cast<const char *>(picture.constBits()),
                                                             picture.sizeInBytes())] {
            for (qsizetype done = 0; done < bytes;) {
                const ssize_t n = ::write(fd, data.constData() + done, size_t(bytes - done));
                if (n <= 0)
                    break;
                done += n;
            }
            ::close(fd);
        });
        return {};
    }

private:
    std::thread m_writer;
};

class KWinShot : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus; the test command runs this inside dbus-run-session";
        // The fake writes on after the client gave up and closed its end, as KWin may;
        // KWin takes the broken pipe as an error, and so must this test's process.
        std::signal(SIGPIPE, SIG_IGN);
        kwinBus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-kwin")));
        ASSERT_TRUE(kwinBus->isConnected());
        fake = std::make_unique<FakeKWin>();
        fake->bus = kwinBus.get();
    }
    void TearDown() override
    {
        if (!kwinBus)
            return;
        kwinBus->unregisterObject(kPath);
        kwinBus->unregisterService(QStringLiteral("org.kde.KWin"));
        fake.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-kwin"));
    }
    void startKWin()
    {
        ASSERT_TRUE(kwinBus->registerObject(kPath, fake.get(), QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(kwinBus->registerService(QStringLiteral("org.kde.KWin")));
    }

    std::unique_ptr<QDBusConnection> kwinBus;
    std::unique_ptr<FakeKWin> fake;
};

TEST_F(KWinShot, ThePictureComesWithoutThePointerAtFullSize)
{
    startKWin();
    // Larger than any pipe holds, so the reading goes on as KWin writes.
    for (QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32}) {
        fake->picture = knownPicture(QSize(1500, 900), format);
        KWinScreenShot shot(QDBusConnection::sessionBus());
        ASSERT_EQ(shot.wait(), KWinShotOutcome::Picture) << qPrintable(shot.detail());
        EXPECT_EQ(fake->options.value(QStringLiteral("include-cursor")), QVariant(false));
        EXPECT_EQ(fake->options.value(QStringLiteral("native-resolution")), QVariant(true));
        EXPECT_EQ(shot.image().format(), QImage::Format_RGB32);
        EXPECT_TRUE(shot.image() == fake->picture.convertToFormat(QImage::Format_RGB32)) << format;
    }
}

// Every answer but a whole picture sends the program to the portal: none of them may
// leave it waiting or give it a picture.
TEST_F(KWinShot, EachFailureEndsAtOnceWithItsReason)
{
    struct Case {
        const char *what;
        bool kwinThere;
        FakeKWin::Answer answer;
        KWinShotOutcome expected;
    };
    const Case cases[] = {
        {"no KWin on the bus (GNOME, sway)", false, FakeKWin::Picture, KWinShotOutcome::NoKWin},
        {"a program KWin does not know", true, FakeKWin::Refuse, KWinShotOutcome::Refused},
        {"a picture that ends early", true, FakeKWin::Short, KWinShotOutcome::Failed},
        {"sizes that do not add up", true, FakeKWin::Nonsense, KWinShotOutcome::Failed},
        {"no answer", true, FakeKWin::Silent, KWinShotOutcome::Failed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.kwinThere)
            startKWin();
        fake->answer = c.answer;
        KWinScreenShot shot(QDBusConnection::sessionBus(), 1000ms);
        EXPECT_EQ(shot.wait(), c.expected) << qPrintable(shot.detail());
        EXPECT_TRUE(shot.image().isNull());
        TearDown();
        SetUp();
    }
}

TEST(KWinPicture, OnlyARawFourBytePictureThatFitsItsBytesIsTaken)
{
    const QImage picture = knownPicture(QSize(8, 4), QImage::Format_RGB32);
    const QByteArray bytes(reinterpret_cast<const char *>(picture.constBits()), picture.sizeInBytes());
    const QVariantMap good{{QStringLiteral("type"), QStringLiteral("raw")},
                           {QStringLiteral("format"), quint32(QImage::Format_RGB32)},
                           {QStringLiteral("width"), 8u},
                           {QStringLiteral("height"), 4u},
                           {QStringLiteral("stride"), 32u}};
    EXPECT_TRUE(kwinPicture(good, bytes) == picture);
    struct Case {
        const char *what;
        const char *key;
        QVariant value;
    };
    const Case cases[] = {
        {"another encoding", "type", QStringLiteral("png")},
        {"a format of other than four bytes a pixel", "format", quint32(QImage::Format_RGB16)},
        {"no such format", "format", 4096u},
        {"rows shorter than the width", "stride", 16u},
        {"more rows than bytes", "height", 5u},
        {"no width", "width", 0u},
        {"a width past any screen", "width", 1u << 20},
        {"a height that is no number", "height", QStringLiteral("tall")},
    };
    for (const Case &c : cases) {
        QVariantMap reply = good;
        reply[QLatin1String(c.key)] = c.value;
        EXPECT_TRUE(kwinPicture(reply, bytes).isNull()) << c.what;
    }
}

} // namespace

#include "test_kwin_shot.moc"
