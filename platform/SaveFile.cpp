// Atomic writes and non-blocking reads of the program's files.
//
// Written by hand on the system calls rather than through QSaveFile, for three reasons
// found in use: QSaveFile's commit() reports success when the bytes it still holds
// cannot be written at close (a full disk then leaves an empty file in place of the
// old one), it ignores a failed sync, and it always writes through a symbolic link.
#include "SaveFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Closing is part of the write: some file systems report a failed write only here.
    int close()
    {
        const int r = ::close(fd);
        fd = -1;
        return r == 0 ? 0 : errno;
    }
};

int writeAll(int fd, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, std::size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOSPC;
        done += n;
    }
    return 0;
}

// Moves `from` to the free name `to`, never replacing what appears there meanwhile.
int renameToNewName(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // A file system without that flag: a second name for the file claims the target
    // just as atomically.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EMLINK)
        return errno;
    // Nor links (FAT on a USB stick): the name is claimed empty, then replaced.
    const int claim = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (claim < 0)
        return errno;
    ::close(claim);
    if (::rename(from.constData(), to.constData()) != 0) {
        const int e = errno;
        ::unlink(to.constData());
        return e;
    }
    return 0;
}

} // namespace

int saveFileAtomically(const QString &fileName, const QByteArray &bytes, SaveMode mode)
{
    if (fileName.isEmpty())
        return ENOENT;
    QFileInfo info(fileName);
    if (mode == SaveMode::ThroughLinks) {
        for (int depth = 0; info.isSymLink() && depth < 40; ++depth)
            info.setFile(info.symLinkTarget());
        if (info.isSymLink())
            return ELOOP;
    }
    const QString target = info.absoluteFilePath();
    const QByteArray path = QFile::encodeName(target);
    const QByteArray dir = QFile::encodeName(info.absolutePath());

    mode_t keepMode = 0;
    struct stat st;
    if (::lstat(path.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return EISDIR;
        if (mode == SaveMode::NewName)
            return EEXIST;
        if (S_ISREG(st.st_mode))
            keepMode = st.st_mode & 07777; // a replaced file keeps who may read it
    }

    // Hidden, beside the target (a rename never crosses file systems), and short
    // enough that a long target name still leaves room for it.
    const QByteArray base = QFile::encodeName(info.fileName()).left(200);
    Fd file;
    QByteArray temporary;
    for (int attempt = 0; attempt < 100 && file.fd < 0; ++attempt) {
        temporary = dir + "/." + base + '.' +
                    QByteArray::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 36) + ".tmp";
        // 0666 lets the umask decide, as for any new file.
        file.fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file.fd < 0 && errno != EEXIST)
            return errno;
    }
    if (file.fd < 0)
        return EEXIST;
    const auto fail = [&temporary](int error) {
        ::unlink(temporary.constData());
        return error;
    };
    if (keepMode && ::fchmod(file.fd, keepMode) != 0)
        return fail(errno);
    if (const int e = writeAll(file.fd, bytes))
        return fail(e);
    // On the disk before it takes the name, so a crash never leaves an empty file
    // where the old one was.
    if (::fsync(file.fd) != 0)
        return fail(errno);
    if (const int e = file.close())
        return fail(e);
    if (mode == SaveMode::NewName) {
        if (const int e = renameToNewName(temporary, path))
            return fail(e);
    } else if (::rename(temporary.constData(), path.constData()) != 0) {
        return fail(errno);
    }
    // The new name itself reaches the disk too. The file is complete and in place by
    // now, so a folder that cannot be synced is not a failed write.
    if (const int d = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); d >= 0) {
        ::fsync(d);
        ::close(d);
    }
    return 0;
}

bool saveBitmapAtomically(const QImage &picture, const QString &fileName, int *errnum)
{
    return saveImageAtomically(picture, fileName, "BMP", errnum);
}

const char *imageFormatFor(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? "PNG" : "BMP";
}

bool saveImageAtomically(const QImage &picture, const QString &fileName, const char *format, int *errnum)
{
    if (errnum)
        *errnum = 0;
    if (picture.isNull() || fileName.isEmpty())
        return false;
    // Encoded in memory first, so the file itself is written by the one checked path.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, format))
        return false;
    buffer.close();
    const int e = saveFileAtomically(fileName, bytes, SaveMode::ThroughLinks);
    if (errnum)
        *errnum = e;
    return e == 0;
}

ReadResult readRegularFile(const QString &fileName, qint64 maxBytes, QByteArray &bytes, int *errnum)
{
    bytes.clear();
    const auto failed = [errnum](ReadResult r, int e) {
        if (errnum)
            *errnum = e;
        return r;
    };
    Fd file;
    file.fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file.fd < 0)
        return failed(errno == ENOENT ? ReadResult::Missing : ReadResult::Failed, errno);
    struct stat st;
    if (::fstat(file.fd, &st) != 0)
        return failed(ReadResult::Failed, errno);
    if (!S_ISREG(st.st_mode))
        return failed(ReadResult::NotRegular, 0);
    if (st.st_size > maxBytes)
        return failed(ReadResult::TooLarge, 0);
    // One byte past the limit is asked for, so a file that grows meanwhile is caught.
    QByteArray out(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    for (;;) {
        if (got == out.size()) {
            if (got > maxBytes)
                return failed(ReadResult::TooLarge, 0);
            out.resize(qsizetype(std::min<qint64>(maxBytes + 1, std::max<qint64>(got * 2, 4096))));
        }
        const ssize_t n = ::read(file.fd, out.data() + got, std::size_t(out.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed(ReadResult::Failed, errno);
        if (n == 0)
            break;
        got += n;
    }
    if (got > maxBytes)
        return failed(ReadResult::TooLarge, 0);
    out.truncate(got);
    bytes = std::move(out);
    return failed(ReadResult::Ok, 0);
}
