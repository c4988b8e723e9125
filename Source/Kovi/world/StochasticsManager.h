// A pet's table of named chances: each label maps a name to a percentage. The first use of a label registers its
// percentage; from then on the table's value counts, so chances can be read and tuned by name or position.
// Add-on modules build on these classes: keep the virtual operations in their order.
#pragma once
#include "Engine/core/XStruct.h"

#include <cstdint>

class StochasticsManager {
public:
    StochasticsManager() = default;
    StochasticsManager(const StochasticsManager&) = delete;
    StochasticsManager& operator=(const StochasticsManager&) = delete;
    // Frees every label.
    virtual ~StochasticsManager();

    virtual void InitStochasticsManager() {}
    // A new name is appended with `value` (true). A known name (letter case counts) keeps its value; the answer
    // is whether the stored value equals `value` or `value` is 0. A null name registers nothing (false).
    virtual bool RegisterLabel(const char* name, int value);
    // The name at position i; null outside the table.
    virtual char* GetLabelString(int i);
    // The value of the first label of that name; 0 when there is none.
    virtual int GetLabelValue(const char* name);
    // Empties `out` and appends the table's own copy of every name, in order. Answers the count.
    virtual int GetAllLabelStrings(tlvector<char*>& out);
    // Inserts a label (a copy of `name`, value 0) at position i, the later ones moving up. A position outside
    // 0..count or a null name changes nothing (false).
    virtual bool SetLabelString(int i, const char* name);
    // Label i takes `value` and moves to the end, the later ones moving down. False outside the table.
    virtual bool SetLabelValue(int i, int value);
    // The position of the first label of that name, or -1.
    virtual int FindLabelByName(const char* name);

    int GetLabelCount() const { return mLabels.GetCount(); }

private:
    struct Label {
        explicit Label(const char* text, int32_t number);
        ~Label();
        Label(const Label&) = delete;
        Label& operator=(const Label&) = delete;

        char* name;
        int32_t value;
    };

    tlvector<Label*> mLabels;
};
