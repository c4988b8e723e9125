// A pet's named chances: a table from names to percentages, so a chance can be read and changed by name.
// Add-on modules build on this class: keep the virtual operations in their order.
#pragma once
#include "Engine/core/XStruct.h"

class StochasticsManager {
public:
    StochasticsManager() = default;
    virtual ~StochasticsManager();
    StochasticsManager(const StochasticsManager&) = delete;
    StochasticsManager& operator=(const StochasticsManager&) = delete;

    virtual void InitStochasticsManager() {}
    // A new name is appended with its value; a known one keeps its value.
    virtual bool RegisterLabel(const char* name, int value);
    virtual char* GetLabelString(int index);
    // 0 for a name that is not in the table.
    virtual int GetLabelValue(const char* name);

protected:
    struct Label {
        char* name;
        int32_t value;
    };
    tlvector<Label*> mLabels;
};
