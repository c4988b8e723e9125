// The sound verbs of the interpreter: they set the effects of the sprite's next sounds and play or queue one
// entry of its own sound list.
#include "Model/script/ScriptSprite.h"

#include "Platform/Random.h"

bool ScriptSprite::HandleSoundVerb(int32_t verb, Stack* stack)
{
    if (verb < eVerbSoundEmptyQueue0 || verb > eVerbSoundStop0 || !stack) return false;
    int32_t args[5] = {};
    const int n = ScriptVerbArgCount(verb);
    for (int i = 0; i < n; ++i) args[i] = TakeArg(*stack);
    switch (verb) {
    case eVerbSoundSetVolume1: mSoundFX.mVolume = args[0]; break;
    case eVerbSoundSetPitch1:
    case eVerbSoundSetDefltVocPitch1: mSoundFX.mFrequency = args[0]; break;
    case eVerbSoundSetPan1:
        mSoundFX.mPan = args[0];
        mSoundPanSet = true;
        break;
    case eVerbSoundLoop1: mSoundFX.mLoop = args[0] != 0; break;
    case eVerbSoundEmptyQueue0:
    case eVerbSoundStop0: break;
    default: {
        // soundPlay1..5 and soundQueue1..5: one of the sounds named, negative numbers left out.
        int32_t sounds[5];
        int count = 0;
        for (int i = 0; i < n; ++i)
            if (args[i] >= 0) sounds[count++] = args[i];
        if (count == 0 || HoldsEnvironment()) break;
        const int32_t sound = sounds[platform::GameDraw() % count];
        if (verb >= eVerbSoundPlay1 && verb <= eVerbSoundPlay5) XSoundPlay(sound, mSoundFX, this);
        else XSoundQueue(sound, mSoundFX);
        mSoundPanSet = false;
    }
    }
    return true;
}
