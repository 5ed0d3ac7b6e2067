#pragma once

// Tells whether a file was met before in one run over a selection: the same
// file under two spellings or two links (same device and inode) is one file.

#include <QSet>
#include <QString>

namespace app {

class SeenFiles {
public:
    // True when path names a file met before; path counts as met from now on.
    bool seen_before(const QString &path);

private:
    QSet<QString> seen_;
};

}  // namespace app
