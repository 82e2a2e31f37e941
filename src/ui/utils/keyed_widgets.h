#pragma once

#include <QApplication>
#include <QBoxLayout>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <limits>

namespace ondrel {

// Keeps the widgets of a box layout in step with a list of keys, in the list's order: the widget of a
// key that stays is kept (with its focus, caret and state), one is made for a new key, and the
// widgets of keys that went are removed. A key listed twice gets one widget, at its first place.
// The layout may hold other items before the keyed ones (`first` of them); the widgets are placed
// with `alignment` in the layout.
template <typename W> class KeyedWidgets
{
public:
    explicit KeyedWidgets(QBoxLayout* layout, int first = 0, Qt::Alignment alignment = {})
        : m_layout(layout), m_first(first), m_alignment(alignment)
    {
    }

    // make(key) returns a new widget; update(widget, key, isNew) brings a kept or new one up to date.
    // At most `maxNew` widgets are made in one call, the next ones on a later call: returns whether
    // every key has its widget now.
    template <typename Make, typename Update>
    bool reconcile(const QStringList& keys, Make make, Update update, int maxNew = std::numeric_limits<int>::max())
    {
        QStringList wanted;
        QSet<QString> seen;
        for (const QString& key : keys)
            if (!seen.contains(key)) {
                seen.insert(key);
                wanted << key;
            }
        for (auto it = m_widgets.begin(); it != m_widgets.end();) {
            if (seen.contains(it.key())) {
                ++it;
                continue;
            }
            remove(it.value());
            it = m_widgets.erase(it);
        }
        int made = 0;
        for (int i = 0; i < wanted.size(); ++i) {
            W* w = m_widgets.value(wanted[i]);
            const bool isNew = !w;
            if (isNew) {
                if (made == maxNew)
                    return false;
                ++made;
                w = make(wanted[i]);
                m_widgets.insert(wanted[i], w);
            }
            update(w, wanted[i], isNew);
            // Most passes change no order: only a widget out of place is moved, and moving it in the
            // layout keeps its focus.
            const int at = m_first + i;
            QLayoutItem* item = at < m_layout->count() ? m_layout->itemAt(at) : nullptr;
            if (!item || item->widget() != w) {
                m_layout->removeWidget(w);
                m_layout->insertWidget(at, w, 0, m_alignment);
            }
            if (w->isHidden())
                w->show();
        }
        return true;
    }

    // Whether reconcile(keys) would make any widget, and how many.
    qsizetype missing(const QStringList& keys) const
    {
        QSet<QString> counted;
        for (const QString& key : keys)
            if (!m_widgets.contains(key))
                counted.insert(key);
        return counted.size();
    }
    W* value(const QString& key) const { return m_widgets.value(key); }
    const QHash<QString, W*>& widgets() const { return m_widgets; }
    // Removes every widget, to be made again on the next pass.
    void clear()
    {
        for (W* w : std::as_const(m_widgets))
            remove(w);
        m_widgets.clear();
    }

private:
    void remove(W* w)
    {
        // The keyboard must not go down with the widget: the layout's owner keeps it, so the window's
        // shortcuts still answer.
        QWidget* focus = QApplication::focusWidget();
        const bool hadFocus = focus && (focus == w || w->isAncestorOf(focus));
        m_layout->removeWidget(w);
        w->hide();
        w->deleteLater();
        if (hadFocus && m_layout->parentWidget())
            m_layout->parentWidget()->setFocus(Qt::OtherFocusReason);
    }

    QBoxLayout* m_layout;
    int m_first;
    Qt::Alignment m_alignment;
    QHash<QString, W*> m_widgets;
};

} // namespace ondrel
