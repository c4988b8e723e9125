/*
 * A list of owned name and number pairs, searched from the front by exact name. Registration keeps
 * names unique, but SetLabelString can insert a duplicate, and lookups then answer with the first.
 * Position is not a lasting handle, since inserting a label or changing a value moves others.
 */
#include "Kovi/world/StochasticsManager.h"

#include <cstring>
#include <memory>

StochasticsManager::Label::Label(const char* text, int32_t number) : name(nullptr), value(number)
{
    const size_t length = std::strlen(text);
    name = new char[length + 1];
    std::memcpy(name, text, length + 1);
}

StochasticsManager::Label::~Label() { delete[] name; }

StochasticsManager::~StochasticsManager()
{
    for (Label* label : mLabels) delete label;
}

bool StochasticsManager::RegisterLabel(const char* name, int value)
{
    if (!name) return false;
    const int at = FindLabelByName(name);
    // For a label stored as 40, registering 40 or 0 answers true and 25 answers false; the 40
    // stays in each case.
    if (at >= 0) return value == 0 || mLabels[at]->value == value;
    // The unique_ptr keeps hold until the append has succeeded, so an exception there leaks
    // nothing.
    auto label = std::make_unique<Label>(name, value);
    mLabels.Append(label.get());
    label.release();
    return true;
}

char* StochasticsManager::GetLabelString(int i)
{
    if (i < 0 || i >= mLabels.GetCount()) return nullptr;
    return mLabels[i]->name;
}

int StochasticsManager::GetLabelValue(const char* name)
{
    const int at = FindLabelByName(name);
    return at < 0 ? 0 : mLabels[at]->value;
}

int StochasticsManager::GetAllLabelStrings(tlvector<char*>& out)
{
    out.Clear();
    // These pointers belong to the labels and dangle once a label is deleted, which SetLabelValue
    // does too.
    for (Label* label : mLabels) out.Append(label->name);
    return out.GetCount();
}

bool StochasticsManager::SetLabelString(int i, const char* name)
{
    if (!name || i < 0 || i > mLabels.GetCount()) return false;
    auto label = std::make_unique<Label>(name, 0);
    // The list grows by an empty slot first, then entries shift from the end so none is
    // overwritten; i equal to the old count simply appends.
    mLabels.Append(nullptr);
    for (int k = mLabels.GetCount() - 1; k > i; --k) mLabels[k] = mLabels[k - 1];
    mLabels[i] = label.release();
    return true;
}

bool StochasticsManager::SetLabelValue(int i, int value)
{
    if (i < 0 || i >= mLabels.GetCount()) return false;
    // The copy is made while the old label still holds the name. Setting position 0 of A, B, C
    // leaves B, C, A, so a caller stepping through positions would skip B.
    auto label = std::make_unique<Label>(mLabels[i]->name, value);
    // The table keeps its length, so this append never needs new storage.
    Label* old = mLabels[i];
    mLabels.RemoveAt(i);
    delete old;
    mLabels.Append(label.release());
    return true;
}

int StochasticsManager::FindLabelByName(const char* name)
{
    if (!name) return -1;
    for (int i = 0; i < mLabels.GetCount(); ++i)
        if (std::strcmp(mLabels[i]->name, name) == 0) return i;
    return -1;
}
