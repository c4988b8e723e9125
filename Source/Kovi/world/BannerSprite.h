// The sprite that shows captions in a strip along the bottom of the play area: hints that cycle on their own,
// and the event captions that objects raise through BannerAble::s_BEvent.
#pragma once
#include "Kovi/world/VrelSprite.h"

#include <memory>
#include <set>
#include <string>
#include <string_view>

class BannerSprite : public VrelSprite {
public:
    static constexpr uint16_t kClassID = 101;
    static constexpr int kSmallestPointSize = 12;
    static constexpr int kLargestPointSize = 24;
    static constexpr int kStripHeight = 35;
    // How far the strip rises in the desktop scene, clear of the task bar.
    static constexpr int kFullscreenLift = 32;

    BannerSprite();
    ~BannerSprite() override;

    uint16_t GetClassID() const override { return kClassID; }
    void RunAlways() override;
    void RunUpdate() override;
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;
    virtual void SetTimeLeft(int frames) { mTimeLeft = frames; }

    // Takes its identity, loads the global cycling captions and its own event captions.
    void InitBannerSprite(int16_t sessionID);
    // Whether the caption may show in this edition and this kind of scene.
    bool GetCanIShowThis(const Banner& banner) const;
    // Shows a caption at once.
    Banner& SetBanner(const Banner& banner);
    // The text size that fits the strip (12 to 24); the current size for a picture.
    int GetNewPointSize(const Banner& banner);
    // The picture of a picture caption, or null with the caption's kind set to -1.
    Kovi5Filmstrip* GetNewFilmstrip(Banner& banner);

    const Banner& GetBanner() const { return mBanner; }
    int GetCyclePosition() const { return mCyclePosition; }
    int GetTimeLeft() const { return mTimeLeft; }
    int GetAppearance() const { return mAppearance; }
    int GetPointSize() const { return mPointSize; }
    Kovi5Filmstrip* GetPicture() const { return mPicture; }

    // Answers a string-table entry's text, or null when it has none.
    using StringLookup = const char* (*)(int number, std::string& scratch);
    // Appends the captions of a caption table: one a line, sixteen tab-separated columns (string number,
    // source, then the record's fourteen numbers). Lines that are short, that hold a column that is not a
    // number, or whose chance is below 1 are skipped. The string number becomes the text of the edition's
    // string table, cut to 259 characters.
    static void AddBannerDataToBArray(char* text, tlvector<Banner>& list);
    static void AddBannerDataToBArray(std::string_view text, tlvector<Banner>& list, StringLookup lookup);
    // Loads a caption table through the list and appends its captions; false when the file cannot be loaded.
    static bool LoadBannerFile(const char* file, XLibraryList const* list, tlvector<Banner>& out);
    // Adds the cycling captions of a breed (load type 0 or 1) or a toy (load type 2) to s_BCycle.
    static bool LoadGlobalBCycles(LoadInfo const& info, const char* className, XLibraryList const* list);
    // The same for the first object of a breed or toy that loads in a run, so that each table is added once;
    // false when it was added before or cannot be loaded.
    static bool LoadGlobalBCyclesOnce(LoadInfo const& info, const char* className, XLibraryList const* list);
    // Makes entry `index` of the banner sprite's own event captions the pending event caption; false when there
    // is no banner sprite or no such entry.
    static bool RaiseEventCaption(int index);

    // The cycling captions of every scene.
    static tlvector<Banner> s_BCycle;
    // The breeds and toys whose captions s_BCycle holds: emptied with it.
    static std::set<std::string> s_BCycleSources;

private:
    // The caption just chosen becomes the current one, prepared and flickering in.
    void ShowCaption(const Banner& banner);
    // The next cycling caption that may show; false when the list is empty.
    bool ChooseCycleCaption();
    XRect GetTextSpace() const;
    // The caption's text with its shadow, white or dark; only within `piece` when one is given.
    void DrawCaptionText(XDrawPort& port, const XRect& r, bool dark, const XRect* piece = nullptr) const;
    // The caption's text as drawn in a strip of the given size, made once per caption, size and shade.
    XDrawPort* CaptionPicture(const XRect& strip, bool dark);

    Banner mBanner;
    int32_t mCyclePosition = 0;
    int32_t mTimeLeft = 0;
    int32_t mAppearance = 0;
    int32_t mPointSize = kLargestPointSize;
    Kovi5Filmstrip* mPicture = nullptr;
    // The strip stands at the top of the play area while at the bottom it would hide a pet.
    bool mStripAtTop = false;
    // The text drawn into a see-through 8-bit picture: a frame copies only the piece the stage asks for.
    std::unique_ptr<XDrawPort> mCaption;
    std::string mCaptionText;
    XPoint mCaptionSize;
    int mCaptionPointSize = 0;
    int mCaptionColour = -1;
};

// The one BannerSprite of the world, made by the world manager at start-up; null before and after.
BannerSprite* Get_g_BannerSprite();
