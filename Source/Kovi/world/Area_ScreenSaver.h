// The window-mode areas. Desktop mode ("Fullscreen") lets the pets play over the whole work area in a
// borderless see-through window, the user's desktop behind them; the screen saver ("Screen Saver") covers the
// whole screen with a top-most window of its own, ends at the first key, click or real mouse move and goes back to
// the scene it came from. It is never a lock: no password is asked. Its launcher is the program itself (`kovi5 --screen-saver`), which reaches a
// running copy only through the single-instance socket.
#pragma once
#include "Engine/stage/XStage.h"
#include "Kovi/world/Area.h"

class Area_Transitory : public Area {
public:
    using Area::Area;
    void RealInitArea() override { Area::RealInitArea(); }
    void AdjustNormalOrigin() const override {}
    void GetMaxWindowSize(int32_t& width, int32_t& height) const override;
    void RealGoToArea() override;
    void RealExitArea() override;
    bool GetKoviMenuEnabled() const override { return false; }
    // Makes the main window borderless over the work area, which becomes the play rectangle.
    virtual void SetUpMyWindow();
    // The area that was current before this one; null when there was none or it is gone.
    Area* GetCameFrom() const { return mCameFrom.get(); }
    // Has every shown window of the program but `except` repaint at once.
    static void RedrawAllWindowsNow(platform::WindowHandle except = platform::kNoWindow);

protected:
    XTSmartPtr<Area> mCameFrom;
};

class Area_Fullscreen : public Area_Transitory {
public:
    Area_Fullscreen() : Area_Transitory("Fullscreen") {}
    EShlMode GetShlMode() const override { return eShlFullscreen; }
    void RealGoToArea() override;
    int HandleWindozMessage(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second,
                            intptr_t& result) override;
    // Desktop mode cannot follow a change of screen resolution: error 72 ends the program.
    void AdjustNormalOrigin() const override;
    void DoPhysics(VrelSprite* sprite) const override;
    bool GetMinimised() const { return mMinimised; }
    // The window shows the screen behind it wherever no sprite is drawn.
    bool GetSeeThrough() const { return mSeeThrough; }

private:
    bool mSeeThrough = false;
    // The main window was minimised because the program lost activation.
    bool mMinimised = false;
};

class Area_ScreenSaver : public Area_Transitory {
public:
    // A mouse move of more than this many pixels on either axis ends the screen saver.
    static constexpr int kMouseSlack = 1;
    // Where the screen saver goes when it has nowhere to go back to.
    static constexpr const char* kFallbackArea = "Family Room";

    Area_ScreenSaver() : Area_Transitory("Screen Saver") {}
    ~Area_ScreenSaver() override;
    EShlMode GetShlMode() const override { return eShlScreenSaver; }
    void RunUpdate() override;
    void SetUpMyWindow() override;
    void RealGoToArea() override;
    void RealExitArea() override;
    int HandleWindozMessage(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second,
                            intptr_t& result) override;
    void HideKovi() override {}
    bool GetMoveCase() const override { return false; }
    bool GetMoveKovi() const override { return false; }
    bool GetShowWind() const override { return false; }
    void AdjustNormalOrigin() const override {}
    bool UsesBackground() const override { return false; }
    // The scene it came from (run alone: the scene it ends in) covers the screen behind the pets.
    void LoadBackground() override;
    void DoPhysics(VrelSprite* sprite) const override;
    // The floor of the scene it shows, where that scene's picture covers the screen; 0 without one.
    int GetHorizonAt(const XPoint& p) const override;
    int GetLowestHorizonAt(int x1, int x2) const override;

    // The launcher asks for the screen saver (first: the marker and the password-required flag). Refused while
    // it runs already or before start-up is complete.
    void DoWM_USER_SSVACTIVATE(uintptr_t first);
    // Input while the screen saver runs; nonzero when it was taken.
    int HandleScreenSaverMessage(platform::WindowHandle window, uint32_t message, uintptr_t first, intptr_t second);
    void EndScreenSaver();
    // The screen saver is never a lock: nothing is asked, so the answer is always yes.
    bool DoPasswordCheck() const { return true; }
    // 0 when the program has not drawn a frame since the screen saver last ended (or it never ran) and nothing
    // suppresses it; else 1.
    intptr_t AskStable() const;
    bool GetStartedOverDesktop() const { return mStartedOverDesktop; }
    platform::WindowHandle GetWindow() const { return mWindow; }

    // Starts the screen saver now through its launcher: the program itself with "--screen-saver".
    static void DoIDM_FILE_ACTIVATESSV();
    // Says how the screen saver is started; nothing of the system's is changed.
    static void DoIDM_OPTIONS_SCREENSAVER();
    // Set while the main window stays minimised after the screen saver: the launcher is told it is unstable.
    static bool s_Suppressed;

private:
    void DestroyMyWindow();

    XPoint mStartMouse;
    platform::WindowHandle mWindow = platform::kNoWindow;
    XRect mSavedPlayRect;
    uint32_t mLastEndFrame = 0;
    bool mLastEndValid = false;
    bool mStartedOverDesktop = false;
    bool mCursorHidden = false;
    // The scene whose picture covers the screen, and how it is fitted there.
    XTSmartPtr<Area> mShown;
    XStage::CoverFit mShownFit;
};
