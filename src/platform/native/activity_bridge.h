#pragma once
// UB_ActivityBridge is the app's bridge to its own native activity, the
// component that on a phone knows the device's shared folders and keeps the
// file that another app sent to this one. It answers what the screens need
// before any screen exists: the shared camera, document, download, music,
// movie and picture folders (the browser's start folders), the system's API
// level and whether files are shared through the file provider, the picture
// test by file-name extension, and the file another app sent. On the desktop
// the platform's bridge answers from the XDG user directories and from the
// desktop activity (platform/native/native_activity.h). It keeps no state of
// its own; main thread only. The shell's UB_Activity component adds the
// hand-over of a sent file to the screens that carry it.
#include <array>
#include <string>

class UB_ActivityBridge {
  public:
  public:
    // The picture extensions, dot included, compared exactly.
    static inline const std::array<std::string, 8> fImgExt = {".png",  ".PNG",  ".jpg", ".JPG",
                                                              ".jpeg", ".JPEG", ".bmp", ".BMP"};
    // The Java class whose static methods the bridge calls.
    static inline const std::string ActivityClassName = "com.tlxsoft.umbrascan.UmbraMainActivity";
    // The authority of the app's file provider (sharing).
    static inline const std::string FilePrviderClassName = "com.tlxsoft.umbrascan.fileprovider";

    // The absolute path of the device's shared folder of that kind, asked
    // afresh at each call; an empty string when the device has no such
    // folder. When the bridge cannot answer: logs the error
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

    // The path of the file that another app sent, or "" (also when the class
    // cannot be reached: the error "Not create class:<name>" is logged).
    static std::string getMediaUri();
    // Makes the activity forget the file, so that it is handed over once.
    static void clearMediaUri();
    static std::string getMediaUriAndroid();
    // Logs the error "Not create class: <name>" when the class cannot be reached.
    static void clearMediaUriAndroid();
};
