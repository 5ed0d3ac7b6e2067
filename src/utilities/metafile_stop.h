#pragma once

// Why a metafile's drawing ended before its last record.

namespace utilities {

enum class DrawingStop {
    None,       // every record was played
    Records,    // too many records
    Work,       // the next shape, path or clip would pass the work budget
    Time,       // the drawing took its time budget
    Cancelled,  // the caller no longer wanted it
};

}  // namespace utilities
