#pragma once

#include <QStringList>

#include <functional>

class QWidget;

namespace ondrel {

// The 30 emoji offered for page and card icons, in display order.
const QStringList& iconPickerEmoji();

// "아이콘 선택": a tap on a tile calls `chosen` and closes; dismissing changes nothing.
void showIconPicker(QWidget* anchor, std::function<void(const QString&)> chosen);

} // namespace ondrel
