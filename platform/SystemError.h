// The reason behind a failed system call, in words a teacher reads.
#pragma once

#include <QString>

// The common reasons a file cannot be written (read-only folder, full disk, quota, no
// permission) in Chinese; any other the system's own message for `errnum`.
QString systemErrorText(int errnum);
