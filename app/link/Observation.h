#pragma once

#include <QObject>

#include <algorithm>
#include <concepts>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace corvane {

namespace detail {
struct TrackingRun;
}

// One recording of which observed fields a piece of code read. While the handle
// lives, the first change of any of those fields calls its callback, once.
// Dropping the handle cancels the recording.
using TrackingHandle = std::shared_ptr<detail::TrackingRun>;

// Runs `body`, records the observed fields it reads (directly, not through a
// nested recording) and calls `onChange` once when one of them changes.
[[nodiscard]] TrackingHandle track(const std::function<void()> &body, std::function<void()> onChange);

// Runs `body` without its reads joining the recording in progress: for a view that reads back
// what it has just written, which is its output and not what it follows.
void unfollowed(const std::function<void()> &body);

// What every observed field shares: who read it, and telling them of a change.
class ObservedBase {
public:
    ObservedBase() = default;
    // A copy is a new field: readers of the original do not follow it.
    ObservedBase(const ObservedBase &) {}
    ObservedBase &operator=(const ObservedBase &) { return *this; }

    // Whether a live recording still follows this field.
    bool followed() const;

protected:
    void noteRead() const;
    void noteChange();

private:
    mutable std::vector<std::weak_ptr<detail::TrackingRun>> m_readers;
};

// A field of a state object whose readers are told when its value changes.
// Types without == tell their readers on every write.
template <typename T>
class Observed : public ObservedBase {
public:
    Observed() = default;
    explicit Observed(T initial) : m_value(std::move(initial)) {}

    // Reads the value and, inside a recording, subscribes to its changes.
    const T &get() const
    {
        noteRead();
        return m_value;
    }
    const T &operator()() const { return get(); }

    // Reads the value without subscribing.
    const T &peek() const { return m_value; }

    // Returns whether the value changed (and the readers were told).
    bool set(T value)
    {
        if constexpr (std::equality_comparable<T>) {
            if (value == m_value)
                return false;
        }
        m_value = std::move(value);
        noteChange();
        return true;
    }

private:
    T m_value{};
};

// A family of observed entries, one per key: a reader of one key is told only
// when that entry changes (compared by value), so replacing every entry at once
// wakes the readers of the entries that differ and nobody else. Meant for the
// views that each show one item of a long list.
template <typename Key, typename Value>
class ObservedEach {
public:
    // The entry of `key`, or none; inside a recording, follows that entry alone,
    // also while it does not exist yet.
    const std::optional<Value> &get(const Key &key) const { return entry(key).get(); }

    // The entry of `key` without following it, or null.
    const Value *peek(const Key &key) const
    {
        const auto it = m_entries.find(key);
        return it == m_entries.end() || !it->second.field().peek() ? nullptr : &*it->second.field().peek();
    }

    // An entry that an assignment changed, with the value it had before (none for a new key).
    struct Change {
        Key key;
        std::optional<Value> before;
    };

    // Replaces every entry by the values of `values`, keyed by `keyOf`; of a
    // repeated key the first value counts. Entries that are gone become none.
    // Returns the entries that changed, in the order of `values`, then the gone ones.
    // `previous`, when given, must hold the values of the last assignment: while
    // the keys stand in the same order, only the values that differ from their
    // counterpart are looked up, so an assignment that changes a few entries of a
    // long list costs one comparison for each of the others.
    template <typename Range, typename KeyOf>
    std::vector<Change> assign(const Range &values, KeyOf keyOf, const Range *previous = nullptr)
    {
        if (previous && !m_repeatedKeys && sameKeys(values, *previous, keyOf))
            return assignInPlace(values, *previous, keyOf);
        std::vector<Change> changes;
        ++m_generation;
        m_repeatedKeys = false;
        for (const Value &value : values) {
            Key key = keyOf(value);
            Entry &entry = m_entries[key];
            if (entry.seen == m_generation) {
                m_repeatedKeys = true;
                continue;
            }
            entry.seen = m_generation;
            // Compare before copying: most entries are unchanged.
            const std::optional<Value> &old = entry.field().peek();
            if (!old || !(*old == value))
                changes.push_back({std::move(key), replaceEntry(entry, value)});
        }
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            Entry &entry = it->second;
            if (entry.seen != m_generation && entry.field().peek())
                changes.push_back({it->first, replaceEntry(entry, std::nullopt)});
            // An entry that nobody has and nobody follows is dropped.
            if (!entry.field().peek() && !entry.field().followed())
                it = m_entries.erase(it);
            else
                ++it;
        }
        return changes;
    }

private:
    struct Entry {
        // Held by pointer: a field's readers live in the field, which must not move.
        std::unique_ptr<Observed<std::optional<Value>>> value = std::make_unique<Observed<std::optional<Value>>>();
        quint64 seen = 0; // the last assignment that had this key

        Observed<std::optional<Value>> &field() const { return *value; }
    };

    Observed<std::optional<Value>> &entry(const Key &key) const { return m_entries[key].field(); }

    // Sets an entry and hands back its old value.
    static std::optional<Value> replaceEntry(Entry &entry, std::optional<Value> value)
    {
        std::optional<Value> before = entry.field().peek();
        entry.field().set(std::move(value));
        return before;
    }

    template <typename Range, typename KeyOf>
    static bool sameKeys(const Range &values, const Range &previous, KeyOf keyOf)
    {
        return std::size(values) == std::size(previous)
            && std::equal(std::begin(values), std::end(values), std::begin(previous),
                          [&](const Value &a, const Value &b) { return keyOf(a) == keyOf(b); });
    }

    // The keys are those of the last assignment, each once and in the same places: each entry
    // holds its counterpart in `previous`, and only the values that differ from it change.
    template <typename Range, typename KeyOf>
    std::vector<Change> assignInPlace(const Range &values, const Range &previous, KeyOf keyOf)
    {
        std::vector<Change> changes;
        auto was = std::begin(previous);
        for (const Value &value : values) {
            if (!(value == *was))
                changes.push_back({keyOf(value), replaceEntry(m_entries[keyOf(value)], value)});
            ++was;
        }
        return changes;
    }

    mutable std::unordered_map<Key, Entry> m_entries;
    quint64 m_generation = 0;
    bool m_repeatedKeys = false; // whether the last assignment held a key more than once
};

// Change tracking for hand-drawn views and other owners that redraw from state:
// the owner sets `update` (code that reads state and redraws) and calls
// `track()`. A change of anything `update` read schedules one rerun on the next
// event-loop turn, however many changes arrive before it; the rerun records the
// reads afresh. Trackers are only used on the application's thread. A tracker
// gone before its turn is skipped.
class UpdateTracker : public QObject {
    Q_OBJECT
public:
    explicit UpdateTracker(QObject *parent = nullptr);
    ~UpdateTracker() override;

    void setUpdate(std::function<void()> update);
    bool hasUpdate() const { return bool(m_update); }
    bool pending() const { return m_pending; }

    // Runs `update` now under tracking; does nothing without one.
    void track();

private:
    void changed();
    static void rerunScheduled();

    std::function<void()> m_update;
    TrackingHandle m_recording;
    bool m_pending = false;
};

} // namespace corvane
