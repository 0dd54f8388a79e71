#pragma once
// UB_Activity is the app's static bridge to its own native activity, the
// component that on a phone knows the device's shared folders. This half
// answers what the other screens need before any screen exists: the shared
// camera, document, download, music, movie and picture folders (the browser's
// start folders), the system's API level and whether files are shared through
// the file provider, and the picture test by file-name extension. On the
// desktop the platform's bridge answers from the XDG user directories.
// Everything is static and keeps no state; main thread only.
#include <array>
#include <string>

class UB_Activity {
  public:
    UB_Activity() = delete;

    // The picture extensions, dot included, compared exactly.
    static inline const std::array<std::string, 8> fImgExt = {".png",  ".PNG",  ".jpg", ".JPG",
                                                              ".jpeg", ".JPEG", ".bmp", ".BMP"};
    // The Java class whose static methods the bridge calls.
    static inline const std::string ActivityClassName = "com.tlxsoft.umbrascan.UmbraMainActivity";
    // The authority of the app's file provider (sharing).
    static inline const std::string FilePrviderClassName = "com.tlxsoft.umbrascan.fileprovider";

    // The absolute path of the device's shared folder of that kind, asked
    // afresh at each call. When the bridge cannot answer: logs the error
    // "Not create class:" and the class name, and gives an empty string.
    static std::string getAndroidDirDCIM();
    static std::string getAndroidDirDocuments();
    static std::string getAndroidDirDownloads();
    static std::string getAndroidDirMusic();
    static std::string getAndroidDirMovies();
    static std::string getAndroidDirPictures();

    // The system's API level (0 on the desktop). A failure of the bridge
    // reaches the caller as std::runtime_error.
    static int getAndroidSDKInt();
    // True above API level 23, where shared files go through the file provider.
    static bool isUseFileProvider();
    // Whether `fileName` ends in one of fImgExt (trailing blanks ignored):
    // ".JPG" is a picture, ".Jpg" and ".gif" are not.
    static bool isFileImage(const std::string& fileName);
};
