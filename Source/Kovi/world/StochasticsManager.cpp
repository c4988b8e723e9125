#include "Kovi/world/StochasticsManager.h"

#include <cstring>

StochasticsManager::~StochasticsManager()
{
    for (Label* label : mLabels) {
        delete[] label->name;
        delete label;
    }
}

bool StochasticsManager::RegisterLabel(const char* name, int value)
{
    if (!name) return false;
    for (Label* label : mLabels)
        if (std::strcmp(label->name, name) == 0) return label->value == value || value == 0;
    const size_t length = std::strlen(name);
    char* copy = new char[length + 1];
    std::memcpy(copy, name, length + 1);
    mLabels.Append(new Label{copy, value});
    return true;
}

char* StochasticsManager::GetLabelString(int index)
{
    return index >= 0 && index < mLabels.GetCount() ? mLabels[index]->name : nullptr;
}

int StochasticsManager::GetLabelValue(const char* name)
{
    if (!name) return 0;
    for (Label* label : mLabels)
        if (std::strcmp(label->name, name) == 0) return label->value;
    return 0;
}
