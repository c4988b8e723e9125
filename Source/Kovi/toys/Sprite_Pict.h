// A picture frame: a toy that shows a picture of the user's inside its frame, or our own picture while it has
// none. A right click on it asks for a picture. The picture the user chose is copied into the user's folder,
// and that copy is what the frame keeps and shows again at every start.
// Add-on modules build on this class: keep the virtual operations in their order, and raise
// platform::kModuleInterfaceVersion whenever that order or the fields change.
#pragma once
#include "Kovi/toys/ToySprite.h"

#include <filesystem>
#include <memory>
#include <string>

class Kovi5Filmstrip;

class Sprite_Pict : public ToySprite {
public:
    // The picture's size inside the frame; others are scaled to it.
    static constexpr int kPictureWidth = 100;
    static constexpr int kPictureHeight = 70;
    // Where the copies of the user's pictures go, and the picture of a frame without one.
    static constexpr const char* kFramesFolder = "\\KoviPix\\Frames\\";
    static constexpr const char* kDefaultPicture = "\\Art\\AutoBuild\\Picture.bmp";

    Sprite_Pict();
    ~Sprite_Pict() override;

    void InitToyExtraCode(bool isNew, Host* host) override;
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;
    void RunClicksClicked() override;

    // Gives the frame a picture. With `chosen` the path is a file the user picked: it must be an 8-bit BMP,
    // and it is copied under a safe name into the frames folder, which the frame keeps. Otherwise it is a
    // program path kept earlier: shown only when it lies inside the program's folders and still reads.
    // A picture that cannot be used leaves the frame with our own picture; the answer says whether it was used.
    virtual bool LoadPicture(const char* path, bool chosen);
    // The program path of the frame's picture, empty while it shows our own.
    virtual const char* GetPictName() const { return mPictFile.c_str(); }
    // The user's file the frame's picture came from, where the picture chooser starts.
    const std::filesystem::path& GetChosenFrom() const { return mChosenFrom; }

    // The picture drawn inside the frame (null when none could be read).
    const Kovi5Filmstrip* GetPicture() const { return mPicture.get(); }

private:
    bool ShowPictureFile(const char* programPath, bool warnSize);

    std::string mPictFile;
    std::filesystem::path mChosenFrom;
    std::unique_ptr<Kovi5Filmstrip> mPicture;
};
