// Multi-frame 2-D art (".spr" files: named groups of run-length coded frames) or a single picture, loaded
// from loose files or module resources, with a queue of frames to show. Files of one name share their data.
#pragma once
#include "Engine/core/Stack.h"
#include "Engine/core/XApex.h"
#include "Engine/draw/FilmstripData.h"
#include "Engine/draw/XAbstractDraw.h"
#include "Engine/files/xdownload.h"
#include "Engine/pictures/XBitmapBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class XMemory;

class Kovi5Filmstrip : public XDownload, public XAbstractDraw {
public:
    enum Mode : int32_t { kModeNone = 0, kModeFilmstrip = 1, kModePicture = 2 };
    static constexpr uint16_t kNoFrame = 65535;
    static constexpr int kQueueSize = 256;

    // Empty, unloaded, bound to a clone of the list.
    explicit Kovi5Filmstrip(XLibraryList const* list);
    Kovi5Filmstrip(const Kovi5Filmstrip&) = delete;
    Kovi5Filmstrip& operator=(const Kovi5Filmstrip&) = delete;
    ~Kovi5Filmstrip() override;

    // True when loaded (at once when it already is); false for a null name. A missing file raises 14, a damaged
    // one 9.
    bool LoadFilmstrip(char const* name);
    bool IsLoaded() const { return mLoaded; }
    Mode GetMode() const { return mMode; }
    // Releases the library list; the data stays.
    void FreeLibraryList();
    const FilmstripData* GetData() const { return mData; }

    int GetNumFrames() const;
    // The frame's rectangle at its own position; a negative frame counts as 0, one past the last is empty.
    XRect GetBounds(short frame) const;
    // The rectangle of the named group's first frame (letter case ignored), else of frame 0.
    XRect GetBounds(char const* group) const;
    // Moves a rectangle placed for the old frame to the new one: by the change of their top-left corners, sized to
    // the new frame. Frames of 0 or less count as 0.
    void MoveFrameRect(XRect& rect, short newFrame, short oldFrame) const;
    // The depth of the frame's group and the frame's data (its length word); 0 and null past the last frame.
    int GetDepth(short frame) const;
    uint8_t* GetBits(short frame);

    // Groups by name (letter case ignored; groups without a name are passed over).
    int GetCommentIndex(char const* name) const;
    // The group's name when the frame is the first of a named group. The buffer holds size bytes (256 always
    // suffice).
    bool GetComment(short frame, char* buffer, size_t size = 256) const;
    // Frames from this one to the end of its group, this one included; 1 past the last frame.
    int GetCommentCount(short frame) const;
    const char* GetGroupEntered() const { return mGroupName; }

    // The frame queue.
    void PushFrame(short frame);
    void PushGroup(char const* name);
    void PushGroup(short frame);
    void PushInverseGroup(char const* name);
    void JumpCut(short frame);
    void Reset(bool shown);
    // Takes the next queued frame and places `changed` for it; false (shown set) when the queue is empty.
    bool Update(XRect& changed);
    uint16_t GetCurrentFrame() const { return mCurrentFrame; }
    bool GetShown() const { return mShown; }
    Stack* GetQueue() { return mQueue.get(); }

    // In depth-8 groups, literal indices first..first+count-1 of encoding-1 frames move to newFirst on; each call
    // starts from the pixels as loaded. The data is shared: every filmstrip of the name sees the change.
    void RemapColor(int first, int newFirst, int count);

    // Draws the frame into a draw port with its top-left corner at where's, limited to where, the frame, clip (when
    // given) and the port. Coded frames draw into 24-bit ports; pictures into 8- and 24-bit ones.
    void DrawFilmstripImage(short frame, XAbstractDraw* target, XRect const* where, XRect const* clip, int = 0);

    // True when the text from the last "." starts with ".jpg" or ".jpeg", letter case ignored.
    static bool IsJPG(char const* name);
    // A single picture from a BMP or JPEG file, top row first. With eightBit as LoadIndexedPicture with key 250;
    // otherwise every pixel goes to 24 bits (to24) or to 32 with alpha, and keepStoredOrder leaves a BMP's rows
    // bottom row first.
    bool LoadBMP(char const* name, bool eightBit = true, bool to24 = true, bool keepStoredOrder = false);
    bool LoadBMP(XMemory* file, bool eightBit = true, bool to24 = true, bool keepStoredOrder = false);
    const XBitmapBuffer& GetPicture() const { return mPicture; }
    XBitmapBuffer& GetPicture() { return mPicture; }
    // An 8-bit BMP as palette indices, its colours matched to the fixed palette and the picture cropped to what is
    // not the key colour (a key outside 0..255 keeps it whole); more bits go to LoadTrueColorPicture. Without
    // force8 an 8-bit BMP whose colours are not the fixed palette's is held in true colour. Error 9, "(Not 8 bit
    // art)", for other 8-bit-or-less art.
    void LoadIndexedPicture(XMemory* bmp, int keyColour, bool force8);
    // A 16-, 24- or 32-bit BMP as 24-bit colour, the draw ports' format.
    void LoadTrueColorPicture(XMemory* bmp);
    // The picture of bitmap resource `id` of the program's own module; error 4 when it is missing, 5 when it
    // does not read, both with the id as detail.
    bool LoadBMPResource(int id);
    // A blank picture to draw into; the loaded flag stays clear.
    void CreateBlank(int width, int height, int depth);
    // The picture of a packed bitmap whose rows follow its header (XBitmapBuffer::CreateDIB's form), its rows
    // reversed with flip. False when the bitmap does not read. The loaded flag stays clear.
    bool BuildFromDib(const std::vector<uint8_t>& dib, bool flip);
    // The largest rectangle of the picture's proportions that fits in r, centred in it; empty for no picture.
    XRect GetScaledRect(const XRect& r);
    // The picture scaled into GetScaledRect(r) of a surface of the picture's own depth (no pixel is converted;
    // nothing is drawn into another). The first stored row lands at the bottom: flip turns a top-first picture
    // upright. An 8-bit picture leaves pixels of the key undrawn; keyColour -1 draws every pixel.
    void DrawBitmapScaled(XAbstractDraw& target, const XRect& r, int keyColour, bool flip);

    // 0 for a usable picture file; 64 a compressed BMP, 65 one that is not a BMP or JPEG. With warn the warning is
    // shown, with raise the number is raised (the name its detail); a missing file raises only with raise.
    ErrorType CheckForValidBitmap(char const* name, bool warn, bool raise);

    // The carrying case's skins: an 800 x 600 24-bit picture cut into the groups of its buttons and sizes.
    // False, keeping nothing, for a picture that is not a 24-bit 800 x 600 BMP; the head is checked first.
    bool LoadSkin(char const* name);
    bool LoadSkinBytes(const uint8_t* data, size_t size);

    // As a drawing surface: the first frame (or the picture).
    uint8_t* GetBits() override { return GetBits(short(0)); }
    void CloseBits() override {}
    XRect GetBounds() override;
    int GetRowBytes() const override;
    int GetDepth() const override;

private:
    // Cuts a skin from the picture. Step 0 starts a group with this frame, 2 adds a frame, 3 adds the last frame
    // and closes the group, 1 does all three. The frame is the picture's rectangle, placed at
    // (left - originX, top - originY).
    void AddSkinPart(char const* name, int left, int top, int right, int bottom, int originX, int originY, int step);
    // Drops the shared data, the queue and the picture; back to no mode.
    void Release();
    void NewQueue();
    const FilmstripFrame* FindFrame(int frame, const FilmstripGroup** group = nullptr, int* index = nullptr) const;
    const FilmstripGroup* FindGroupByName(char const* name) const;
    // Queues first to last (either way round); with no frame current, the first queued becomes current.
    void AppendFrames(int first, int last);
    // The picture makers on a packed bitmap; both leave the filmstrip in picture mode.
    void IndexedFromDib(const uint8_t* dib, size_t size, int keyColour, bool force8, char const* detail);
    void TrueColourFromDib(const uint8_t* dib, size_t size, char const* detail);
    void BuildPicture(const uint8_t* dib, size_t size, bool eightBit, bool to24, bool keepStoredOrder,
                      char const* detail);

    Mode mMode = kModeNone;
    char mGroupName[256] = {};
    bool mLoaded = false;
    uint16_t mCurrentFrame = kNoFrame;
    std::unique_ptr<Stack> mQueue;
    bool mShown = false;
    XBitmapBuffer mPicture;
    FilmstripData* mData = nullptr;
    // The group a skin is being cut into.
    std::unique_ptr<FilmstripGroup> mSkinGroup;
};
