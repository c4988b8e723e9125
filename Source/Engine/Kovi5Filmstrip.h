// Multi-frame sprite art and single pictures. So far only the test that tells a JPEG name from a BMP name.
#pragma once

class Kovi5Filmstrip {
public:
    // True when the text from the last "." starts with ".jpg" or ".jpeg", letter case ignored.
    static bool IsJPG(const char* name);
};
