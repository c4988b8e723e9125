// Developer aids for one character: the names of the goals it may pursue, and deleting one of its goals.
#pragma once
#include "Engine/core/XStruct.h"

class CharacterSprite;
class VrelSprite;

class CharacterDebugManager {
public:
    virtual ~CharacterDebugManager() = default;
    virtual void InitCharacterDebugManager(CharacterSprite* character) { mCharacter = character; }
    // Each appends names in registry order and answers the list's count.
    virtual int GetAllGoalStrings(tlvector<const char*>& names);
    // The goals of the character's owner and the built-in ones.
    virtual int GetMyGoalStrings(tlvector<const char*>& names);
    virtual void GetAllSprites(tlvector<VrelSprite*>) {}
    // Deletes the goal in that slot of the character's stack.
    virtual void DeleteGoal(int slot);

    CharacterSprite* GetCharacter() const { return mCharacter; }

private:
    CharacterSprite* mCharacter = nullptr;
};
