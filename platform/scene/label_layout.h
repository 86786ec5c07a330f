#pragma once
// Text layout of a label node, shared by its frame and the renderer (Qt types: include only in .cpp).

#include "platform/scene/label.h"

#include <QFont>
#include <QString>
#include <vector>

namespace platform::detail {

struct LabelLine {
    QString text;
    double x = 0;        // left end, in the node's space
    double baseline = 0; // y of the baseline, in the node's space (y up)
};

struct LabelLayout {
    QFont font;
    std::vector<LabelLine> lines;
    CGRect rect;
};

QFont fontForName(const std::string& name, double size);
LabelLayout layoutLabel(const SKLabelNode& label);

} // namespace platform::detail
