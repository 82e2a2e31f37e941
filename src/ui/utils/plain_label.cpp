/*
 * Forces a label to plain text and hands it back for chaining.
 */
#include "shown_text.h"

#include <QLabel>

namespace ondrel {

QLabel* makePlain(QLabel* label)
{
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace ondrel
