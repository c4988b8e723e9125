// One drama variable of a pet: numbers that add-on behaviour reads and changes; the program itself only sets
// up each pet's three.
#pragma once
#include "Engine/core/XStruct.h"

class DramaVariableToken {
public:
    virtual ~DramaVariableToken() = default;

    int mID = -1;
    tlvector<int> mList;
    int mValue = 60;
    int mFirst = 0;
    int mSecond = 0;
};
