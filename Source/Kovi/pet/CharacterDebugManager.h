// Developer aids for one character: what it is doing, kept for the debug views.
#pragma once

class CharacterSprite;

class CharacterDebugManager {
public:
    virtual ~CharacterDebugManager() = default;
    virtual void InitCharacterDebugManager(CharacterSprite* character) { mCharacter = character; }
    CharacterSprite* GetCharacter() const { return mCharacter; }

private:
    CharacterSprite* mCharacter = nullptr;
};
