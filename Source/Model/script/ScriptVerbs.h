// The verb table of animation scripts: one row per verb, shared by the interpreter and the script assembler.
// A script number below kScriptVerbBase is a frame number; kScriptVerbBase + i is verb i.
#pragma once
#include <cstdint>
#include <cstring>

// Splits one int32_t into two meanings: everything below the base, negative numbers included, is a
// frame, and the hundred numbers from the base up are verbs. So 0x4000002F is base plus 47, the
// verb rand2, while 47 alone is frame 47. Numbers past the last verb are neither, and the helpers
// below give them no row.
constexpr int32_t kScriptVerbBase = 0x40000000;
// Has to match both the last enumerator's offset plus one and the number of rows in the table. Too
// many rows fail to compile, but too few compile quietly and leave zeroed rows with an empty name
// and no arguments.
constexpr int kScriptVerbCount = 100;

// The row itself does not hold the verb's number; that comes from its position in kScriptVerbs.
// The argument count is what the interpreter goes by when it takes arguments or steps over them.
struct ScriptVerbInfo {
    int32_t argCount;
    char kinds[10];
    // Room for 33 characters and the terminator; a longer literal does not compile. The digit that
    // ends most names is part of the name and repeats the argument count.
    char name[34];
};

// Verb numbers used by the engine by name.
enum EScriptVerb : int32_t {
    // Each offset is the index of the verb's row in kScriptVerbs, and nothing checks the two
    // against each other, so they have to be changed together. Offsets without an enumerator, such
    // as 34 to 37 for null2 to null5, are still valid verbs with rows of their own.
    eVerbStartPos = kScriptVerbBase + 0,
    eVerbActionDone0 = kScriptVerbBase + 1,
    eVerbActionStart1 = kScriptVerbBase + 2,
    eVerbAlignScripts0 = kScriptVerbBase + 3,
    eVerbAlignBallToPtSetup3 = kScriptVerbBase + 4,
    eVerbAlignBallToPtGo0 = kScriptVerbBase + 5,
    eVerbAlignBallToPtStop0 = kScriptVerbBase + 6,
    eVerbAlignFudgeBallToPtSetup2 = kScriptVerbBase + 7,
    eVerbBlendToFrame3 = kScriptVerbBase + 8,
    eVerbCueCode1 = kScriptVerbBase + 9,
    eVerbDebugCode1 = kScriptVerbBase + 10,
    eVerbDisableFudgeAim1 = kScriptVerbBase + 11,
    eVerbDisableSwing0 = kScriptVerbBase + 12,
    // PushDoneTalking inserts this word so that the asked number of frames follows it. With frames
    // 10 20 30 40 and a count of 2 it goes before 30; a count of 0 puts it after 40, and a count
    // of 4 or more is cut so that it stands right after 10.
    eVerbDoneTalking0 = kScriptVerbBase + 13,
    eVerbDoneTalking1 = kScriptVerbBase + 14,
    eVerbEnableFudgeAim1 = kScriptVerbBase + 15,
    eVerbEnableSwing1 = kScriptVerbBase + 16,
    eVerbEndBlock0 = kScriptVerbBase + 17,
    eVerbEndBlockAlign0 = kScriptVerbBase + 18,
    eVerbGlueScripts0 = kScriptVerbBase + 19,
    eVerbGlueScriptsBall1 = kScriptVerbBase + 20,
    eVerbInterruptionsDisable0 = kScriptVerbBase + 21,
    eVerbInterruptionsEnable0 = kScriptVerbBase + 22,
    eVerbLookAtLocation2 = kScriptVerbBase + 23,
    eVerbLookAtLocationEyes2 = kScriptVerbBase + 24,
    eVerbLookAtRandomPt0 = kScriptVerbBase + 25,
    eVerbLookAtRandomPtEyes0 = kScriptVerbBase + 26,
    eVerbLookAtSprite1 = kScriptVerbBase + 27,
    eVerbLookAtSpriteEyes1 = kScriptVerbBase + 28,
    eVerbLookAtUser0 = kScriptVerbBase + 29,
    eVerbLookFoward0 = kScriptVerbBase + 30,
    eVerbLookFowardEyes0 = kScriptVerbBase + 31,
    eVerbNull0 = kScriptVerbBase + 32,
    eVerbNull1 = kScriptVerbBase + 33,
    eVerbNull6 = kScriptVerbBase + 38,
    eVerbPlayAction2 = kScriptVerbBase + 39,
    eVerbPlayActionRecall2 = kScriptVerbBase + 40,
    eVerbPlayActionStore2 = kScriptVerbBase + 41,
    eVerbPlayLayeredAction3 = kScriptVerbBase + 42,
    eVerbPlayLayeredAction4 = kScriptVerbBase + 43,
    eVerbPlayLayeredActionCallback5 = kScriptVerbBase + 44,
    eVerbPlayLayeredActionCallback6 = kScriptVerbBase + 45,
    eVerbPlayTransitionToAction1 = kScriptVerbBase + 46,
    // Stands wherever a single frame or argument may stand, yet fills three words: itself and its
    // two arguments. Code that walks a script must step over all three, as PushDoneTalking does.
    // In soundPlay1 rand2 5 9 the sound verb has one argument but four words go by.
    eVerbRand2 = kScriptVerbBase + 47,
    eVerbResetFudger1 = kScriptVerbBase + 48,
    eVerbResumeFudging1 = kScriptVerbBase + 49,
    eVerbResumeLayerRotation1 = kScriptVerbBase + 50,
    eVerbSequence2 = kScriptVerbBase + 51,
    eVerbSequenceToEnd1 = kScriptVerbBase + 52,
    eVerbSequenceToStart1 = kScriptVerbBase + 53,
    eVerbSetBlendOffset3 = kScriptVerbBase + 54,
    eVerbSetFudgeAimDefaults5 = kScriptVerbBase + 55,
    eVerbSetFudgerDrift2 = kScriptVerbBase + 56,
    eVerbSetFudgerRate2 = kScriptVerbBase + 57,
    eVerbSetFudgerTarget2 = kScriptVerbBase + 58,
    eVerbSetFudgerNow2 = kScriptVerbBase + 59,
    eVerbSetHeadTrackAcuteness1 = kScriptVerbBase + 60,
    eVerbSetHeadTrackMode1 = kScriptVerbBase + 61,
    eVerbSetLayeredBaseFrame2 = kScriptVerbBase + 62,
    eVerbSetMotionScale1 = kScriptVerbBase + 63,
    eVerbSetMotionScale2 = kScriptVerbBase + 64,
    eVerbSetReverseHeadTrack1 = kScriptVerbBase + 65,
    eVerbSetRotationPivotBall1 = kScriptVerbBase + 66,
    // First of the run that HandleSoundVerb claims by range, up to eVerbSoundStop0. A verb of
    // another sort placed between the two would be taken for a sound verb.
    eVerbSoundEmptyQueue0 = kScriptVerbBase + 67,
    eVerbSoundLoop1 = kScriptVerbBase + 68,
    eVerbSoundSetPan1 = kScriptVerbBase + 69,
    // The five play verbs and the five queue verbs must stay two unbroken runs: HandleSoundVerb
    // plays what lies between eVerbSoundPlay1 and eVerbSoundPlay5 and queues whatever else reaches
    // its default case. Its argument array holds five, the most a sound verb takes.
    eVerbSoundPlay1 = kScriptVerbBase + 70,
    eVerbSoundPlay5 = kScriptVerbBase + 74,
    eVerbSoundQueue1 = kScriptVerbBase + 75,
    eVerbSoundQueue5 = kScriptVerbBase + 79,
    eVerbSoundSetDefltVocPitch1 = kScriptVerbBase + 80,
    eVerbSoundSetPitch1 = kScriptVerbBase + 81,
    eVerbSoundSetVolume1 = kScriptVerbBase + 82,
    eVerbSoundStop0 = kScriptVerbBase + 83,
    eVerbStartListening0 = kScriptVerbBase + 84,
    eVerbStartBlockLoop1 = kScriptVerbBase + 85,
    eVerbStartBlockCallback2 = kScriptVerbBase + 86,
    eVerbStartBlockChance1 = kScriptVerbBase + 87,
    eVerbStartBlockDialogSynch0 = kScriptVerbBase + 88,
    eVerbStartBlockElse0 = kScriptVerbBase + 89,
    eVerbStartBlockListen0 = kScriptVerbBase + 90,
    eVerbStopFudging1 = kScriptVerbBase + 91,
    eVerbSuspendFudging1 = kScriptVerbBase + 92,
    eVerbSuspendLayerRotation1 = kScriptVerbBase + 93,
    eVerbTailSetNeutral1 = kScriptVerbBase + 94,
    eVerbTailSetRestoreNeutral1 = kScriptVerbBase + 95,
    eVerbTailSetWag1 = kScriptVerbBase + 96,
    eVerbTargetSprite4 = kScriptVerbBase + 97,
    eVerbThrowMe0 = kScriptVerbBase + 98,
    eVerbEndPos = kScriptVerbBase + 99,
};

// Indexed by verb number minus kScriptVerbBase, so the order of the rows is the numbering. A row
// put in the middle renumbers every verb after it, and a script already holding the old numbers
// would then run other verbs.
inline constexpr ScriptVerbInfo kScriptVerbs[kScriptVerbCount] = {
    {0, "", "startPos"}, {0, "", "actionDone0"}, {1, "a", "actionStart1"}, {0, "", "alignScripts0"},
    {3, "b##", "alignBallToPtSetup3"}, {0, "", "alignBallToPtGo0"}, {0, "", "alignBallToPtStop0"},
    {2, "f#", "alignFudgeBallToPtSetup2"}, {3, "ss#", "blendToFrame3"}, {1, "c", "cueCode1"},
    {1, "#", "debugCode1"}, {1, "f", "disableFudgeAim1"}, {0, "", "disableSwing0"}, {0, "", "doneTalking0"},
    {1, "#", "doneTalking1"}, {1, "f", "enableFudgeAim1"}, {1, "o", "enableSwing1"}, {0, "", "endBlock0"},
    {0, "", "endBlockAlign0"}, {0, "", "glueScripts0"}, {1, "b", "glueScriptsBall1"},
    {0, "", "interruptionsDisable0"}, {0, "", "interruptionsEnable0"}, {2, "##", "lookAtLocation2"},
    {2, "##", "lookAtLocationEyes2"}, {0, "", "lookAtRandomPt0"}, {0, "", "lookAtRandomPtEyes0"},
    {1, "o", "lookAtSprite1"}, {1, "o", "lookAtSpriteEyes1"}, {0, "", "lookAtUser0"}, {0, "", "lookFoward0"},
    {0, "", "lookFowardEyes0"}, {0, "", "null0"}, {1, "#", "null1"}, {2, "##", "null2"}, {3, "###", "null3"},
    {4, "####", "null4"}, {5, "#####", "null5"}, {6, "######", "null6"}, {2, "a#", "playAction2"},
    {2, "a#", "playActionRecall2"}, {2, "a#", "playActionStore2"}, {3, "a##", "playLayeredAction3"},
    {4, "a##s", "playLayeredAction4"}, {5, "laa##", "playLayeredActionCallback5"},
    {6, "laa###", "playLayeredActionCallback6"}, {1, "a", "playTransitionToAction1"}, {2, "##", "rand2"},
    {1, "f", "resetFudger1"}, {1, "f", "resumeFudging1"}, {1, "#", "resumeLayerRotation1"},
    {2, "ss", "sequence2"}, {1, "s", "sequenceToEnd1"}, {1, "s", "sequenceToStart1"},
    {3, "ssb", "setBlendOffset3"}, {5, "f#####", "setFudgeAimDefaults5"}, {2, "f#", "setFudgerDrift2"},
    {2, "f#", "setFudgerRate2"}, {2, "f#", "setFudgerTarget2"}, {2, "f#", "setFudgerNow2"},
    {1, "#", "setHeadTrackAcuteness1"}, {1, "#", "setHeadTrackMode1"}, {2, "s#", "setLayeredBaseFrame2"},
    {1, "#", "setMotionScale1"}, {2, "s#", "setMotionScale2"}, {1, "#", "setReverseHeadTrack1"},
    {1, "b", "setRotationPivotBall1"}, {0, "", "soundEmptyQueue0"}, {1, "#", "soundLoop1"},
    {1, "#", "soundSetPan1"}, {1, "d", "soundPlay1"}, {2, "dd", "soundPlay2"}, {3, "ddd", "soundPlay3"},
    {4, "dddd", "soundPlay4"}, {5, "ddddd", "soundPlay5"}, {1, "d", "soundQueue1"}, {2, "dd", "soundQueue2"},
    {3, "ddd", "soundQueue3"}, {4, "dddd", "soundQueue4"}, {5, "ddddd", "soundQueue5"},
    {1, "#", "soundSetDefltVocPitch1"}, {1, "#", "soundSetPitch1"}, {1, "#", "soundSetVolume1"},
    {0, "", "soundStop0"}, {0, "", "startListening0"}, {1, "#", "startBlockLoop1"},
    {2, "l#", "startBlockCallback2"}, {1, "#", "startBlockChance1"}, {0, "", "startBlockDialogSynch0"},
    {0, "", "startBlockElse0"}, {0, "", "startBlockListen0"}, {1, "f", "stopFudging1"},
    {1, "f", "suspendFudging1"}, {1, "#", "suspendLayerRotation1"}, {1, "#", "tailSetNeutral1"},
    {1, "s", "tailSetRestoreNeutral1"}, {1, "#", "tailSetWag1"}, {4, "o###", "targetSprite4"},
    {0, "", "throwMe0"}, {0, "", "endPos"},
};

// The upper bound is exclusive: 0x40000063, endPos, is the last verb and 0x40000064 is refused.
inline bool IsScriptVerb(int32_t number) { return number >= kScriptVerbBase && number < kScriptVerbBase + kScriptVerbCount; }

// The row of a verb, or null for a frame number or an unknown verb.
inline const ScriptVerbInfo* FindScriptVerb(int32_t number)
{
    // The range test comes before the subtraction, which keeps the index within 0 to 99. The
    // pointer leads into the constant table, so it stays valid for the whole run and is not to be
    // freed.
    return IsScriptVerb(number) ? &kScriptVerbs[number - kScriptVerbBase] : nullptr;
}

// Arguments to step over after number: 0 for frames and unknown verbs.
inline int ScriptVerbArgCount(int32_t number)
{
    const ScriptVerbInfo* v = FindScriptVerb(number);
    // Counts arguments, not words, since an argument may itself be a rand2. The 0 for an unknown
    // number lets a walk over a script go on with the very next word.
    return v ? v->argCount : 0;
}

// The verb of a name, or -1.
inline int32_t ScriptVerbByName(const char* name)
{
    // The match is exact, with case and final digit: soundPlay3 gives base plus 72, soundPlay
    // gives nothing. The name must not be null, because strcmp reads it at once.
    for (int i = 0; i < kScriptVerbCount; ++i)
        if (std::strcmp(kScriptVerbs[i].name, name) == 0) return kScriptVerbBase + i;
    // As a script number -1 would pass for a frame, so a caller has to test for it before storing
    // the result.
    return -1;
}
