// Reasons of failed file operations for messages on the overlay.
#include "SystemError.h"

#include <cerrno>
#include <cstring>

#include <QCoreApplication>

// Turns an errno value into a sentence for display: known write failures map to translated texts,
// with one text for both permission errors, and any other value falls through to the C library's
// message. The lookup happens at each call, so a translator installed by then applies.
QString systemErrorText(int errnum)
{
    switch (errnum) {
    case EROFS:
        return QCoreApplication::translate("SystemError", "文件夹是只读的");
    case ENOSPC:
        return QCoreApplication::translate("SystemError", "磁盘已满");
#ifdef EDQUOT
    case EDQUOT:
        return QCoreApplication::translate("SystemError", "超出了磁盘配额");
#endif
    case EACCES:
    case EPERM:
        return QCoreApplication::translate("SystemError", "没有写入权限");
    case EFBIG:
        return QCoreApplication::translate("SystemError", "文件超过了允许的大小");
    case ENOENT:
        return QCoreApplication::translate("SystemError", "文件夹不存在");
    case ENOTDIR:
        return QCoreApplication::translate("SystemError", "路径中有一项不是文件夹");
    case EIO:
        return QCoreApplication::translate("SystemError", "读写磁盘时出错");
    default:
        // strerror's bytes are in the locale's encoding, hence fromLocal8Bit.
        return QString::fromLocal8Bit(std::strerror(errnum));
    }
}
