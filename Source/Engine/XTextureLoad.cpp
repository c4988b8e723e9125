#include "Engine/XApex.h"
#include "Engine/XTexture.h"

// No picture reader exists yet, so every named texture is missing until one does.
void XTextureLoadPicture(const XLibraryList*, const char* name, XTexturePicture&)
{
    KoviRaiseText(kErrFileNotFound, name);
}
