#pragma once

#include <QHash>
#include <QString>

#include <list>
#include <utility>

namespace ondrel {

// A map from id to value that iterates in insertion order with constant-time lookup, insertion and
// removal. The document's big maps (pages, blocks, schedule days) hold up to hundreds of thousands of
// entries; an ordered_json object would make every lookup linear.
template <typename V> class OrderedMap
{
public:
    using Entry = std::pair<const QString, V>;
    using List = std::list<Entry>;
    using iterator = typename List::iterator;
    using const_iterator = typename List::const_iterator;

    OrderedMap() = default;
    OrderedMap(const OrderedMap& other) : m_list(other.m_list) { reindex(); }
    // A list of pairs with const keys cannot be assigned over: it is copied whole and moved in.
    OrderedMap& operator=(const OrderedMap& other)
    {
        if (this != &other)
            *this = OrderedMap(other);
        return *this;
    }
    // Moving a std::list keeps its nodes, so the index stays valid.
    OrderedMap(OrderedMap&&) noexcept = default;
    OrderedMap& operator=(OrderedMap&&) noexcept = default;

    qsizetype size() const { return m_index.size(); }
    bool empty() const { return m_index.isEmpty(); }
    bool contains(const QString& key) const { return m_index.contains(key); }

    V* find(const QString& key)
    {
        const auto it = m_index.constFind(key);
        return it == m_index.cend() ? nullptr : &(*it)->second;
    }
    const V* find(const QString& key) const
    {
        const auto it = m_index.constFind(key);
        return it == m_index.cend() ? nullptr : &(*it)->second;
    }

    // Replaces the value of an existing key in place (keeping its position), or appends a new entry.
    V& insertOrAssign(const QString& key, V value)
    {
        if (V* existing = find(key)) {
            *existing = std::move(value);
            return *existing;
        }
        m_list.emplace_back(key, std::move(value));
        const auto it = std::prev(m_list.end());
        m_index.insert(key, it);
        return it->second;
    }

    // The key that follows `key` in order, or a null string for the last key or a key not here.
    QString keyAfter(const QString& key) const
    {
        const auto it = m_index.constFind(key);
        if (it == m_index.cend())
            return QString();
        const auto next = std::next(*it);
        return next == m_list.end() ? QString() : next->first;
    }

    // Adds a new entry just before `nextKey`, or at the end when `nextKey` is not here. An existing
    // key keeps its place and takes the value.
    V& insertBefore(const QString& nextKey, const QString& key, V value)
    {
        if (V* existing = find(key)) {
            *existing = std::move(value);
            return *existing;
        }
        const auto at = m_index.constFind(nextKey);
        const auto it = m_list.emplace(at == m_index.cend() ? m_list.end() : *at, key, std::move(value));
        m_index.insert(key, it);
        return it->second;
    }

    bool remove(const QString& key)
    {
        const auto it = m_index.constFind(key);
        if (it == m_index.cend())
            return false;
        m_list.erase(*it);
        m_index.erase(it);
        return true;
    }

    void clear()
    {
        m_list.clear();
        m_index.clear();
    }

    // The entry of `key`, or end() when there is none.
    const_iterator at(const QString& key) const
    {
        const auto it = m_index.constFind(key);
        return it == m_index.cend() ? m_list.cend() : typename List::const_iterator(*it);
    }

    iterator begin() { return m_list.begin(); }
    iterator end() { return m_list.end(); }
    const_iterator begin() const { return m_list.begin(); }
    const_iterator end() const { return m_list.end(); }

    bool operator==(const OrderedMap& other) const { return m_list == other.m_list; }

private:
    void reindex()
    {
        m_index.clear();
        m_index.reserve(static_cast<qsizetype>(m_list.size()));
        for (auto it = m_list.begin(); it != m_list.end(); ++it)
            m_index.insert(it->first, it);
    }

    List m_list;
    QHash<QString, iterator> m_index;
};

} // namespace ondrel
