// The one empty placeholder sprite that events and goal requests carry where they name no sprite.
#pragma once

class VrelSprite;

// Null until the world makes its placeholder; callers treat both alike as no sprite.
VrelSprite* Get_EmptySprite();
// The world sets it when it starts; the pointer goes null by itself when the sprite dies.
void Set_EmptySprite(VrelSprite* sprite);
// Null and the placeholder both mean no sprite.
inline bool IsEmpty(const VrelSprite* sprite) { return !sprite || sprite == Get_EmptySprite(); }
