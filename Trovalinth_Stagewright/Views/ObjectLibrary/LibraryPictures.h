#pragma once
// The pictures of the object library's cards. Each file is read once and its picture kept, shrunk
// to what a card can show, until the workspace changes or the file's time or size changes; a
// missing or unreadable file is remembered as "no picture" the same way. Cards ask with `check`
// when their tab is shown (one look at the file, no read unless it changed) and without it while
// the filter changes, which then touches no file at all.

#include "Trovalinth/Globals/enumerations.h"

#include <QDateTime>
#include <QImage>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace stagewright {

class libraryPictureCache {
public:
    // The largest picture a card keeps: twice its 150 x 100 frame, for dense screens.
    static constexpr int keptWidth = 300;
    static constexpr int keptHeight = 200;

    static libraryPictureCache& shared();

    // The picture of a definition (loadLibraryImage's name, type and kind), or none.
    std::optional<QImage> picture(const std::string& name, const std::optional<std::string>& imageType,
                                  trovalinth::sceneObjectType kind, bool check);

    void clear();
    // How many times a file was read since the start (tests and the benchmark look at it).
    uint64_t fileReads() const { return reads_; }

private:
    struct Kept {
        std::string path;
        qint64 size = -1;
        QDateTime modified;
        std::optional<QImage> picture;
    };
    using Key = std::tuple<std::string, std::optional<std::string>, trovalinth::sceneObjectType>;

    std::map<Key, Kept> kept_;
    std::string workspace_;
    uint64_t reads_ = 0;
};

} // namespace stagewright
