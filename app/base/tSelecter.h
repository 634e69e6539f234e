#pragma once
// The list cursor behind every selection screen: an ordered list of items, each with a text
// label, an enabled flag and a pointer to the caller's payload, and one cursor index. The owning
// screen moves the cursor on key presses and mirrors it into its layout; the selecter draws
// nothing. Screens derive one class per list so that each list has its own run-time class.
//
// Items are only appended, never removed or reordered while the list lives, so the cursor stays
// within 0 .. getSize() - 1 once the list has an item. Disabled items keep their index; the
// moves skip them.
#include <cstring>
#include <vector>

template <class T>
class tSelecter
{
public:
    class tItem
    {
    public:
        bool enable = true;
        char* label = nullptr; // owned copy, null when made without a text
        T* data = nullptr;     // the caller's payload, not owned

        tItem() = default;
        virtual ~tItem()
        {
            delete[] label;
            label = nullptr;
            data = nullptr;
        }
        tItem(const tItem&) = delete;
        tItem& operator=(const tItem&) = delete;
    };

    std::vector<tItem*> items; // owned, in display order
    long cursor = 0;

    tSelecter() = default;
    virtual ~tSelecter();
    tSelecter(const tSelecter&) = delete;
    tSelecter& operator=(const tSelecter&) = delete;

    virtual long getSize();
    // Diagnostic listing of the items; produces no output and changes nothing.
    virtual void putList(long x, long y, char* title, bool flag);

    // Appends an item (a copy of label when not null) and returns the new count.
    long addItem(const char* label, T* data, bool enable)
    {
        tItem* item = new tItem;
        if (label != nullptr) {
            const size_t n = std::strlen(label);
            item->label = new char[n + 1];
            std::memcpy(item->label, label, n + 1);
        }
        item->enable = enable;
        item->data = data;
        items.push_back(item);
        return getSize();
    }

    long getCursor() const { return cursor; }
    // An index at or beyond the size (or below 0) changes nothing.
    void setCursor(long index)
    {
        if (index >= 0 && index < getSize()) {
            cursor = index;
        }
    }
    // No range check: callers pass the cursor or a known index.
    tItem* getItem(long index) { return items[size_t(index)]; }
    tItem* getCurrent() { return getItem(cursor); }

    // Cyclic moves: skip disabled items in the direction of travel, wrapping at both ends; with
    // every other item disabled the cursor comes back to its start. The new cursor, or -1 on an
    // empty list.
    long next() { return move(+1, true); }
    long prev() { return move(-1, true); }
    // Bounded moves: the same, held at the ends; a move that ends on a disabled item at the end
    // of the list leaves the cursor on its start item.
    long nextStop() { return move(+1, false); }
    long prevStop() { return move(-1, false); }

    // The first enabled item from index 0 up; unchanged when none is enabled.
    void selectFirstEnable()
    {
        const long size = getSize();
        for (long i = 0; i < size; ++i) {
            if (items[size_t(i)]->enable) {
                cursor = i;
                return;
            }
        }
    }

private:
    long move(long step, bool wrap)
    {
        const long size = getSize();
        if (size <= 0) {
            return -1;
        }
        const long start = cursor;
        do {
            cursor += step;
            if (cursor >= size || cursor < 0) {
                if (wrap) {
                    cursor = cursor < 0 ? size - 1 : 0;
                } else {
                    cursor = cursor < 0 ? 0 : size - 1;
                    if (!items[size_t(cursor)]->enable) {
                        cursor = start;
                    }
                    break;
                }
            }
        } while (!items[size_t(cursor)]->enable && cursor != start);
        return cursor;
    }
};

template <class T>
tSelecter<T>::~tSelecter()
{
    cursor = 0;
    for (tItem*& item : items) {
        delete item;
        item = nullptr;
    }
}

template <class T>
long tSelecter<T>::getSize()
{
    return long(items.size());
}

template <class T>
void tSelecter<T>::putList(long, long, char*, bool)
{}
