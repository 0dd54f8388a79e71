#pragma once
// UB_Activity is the app's bridge to its own native activity, the component
// that on a phone knows the device's shared folders and keeps the file that
// another app sent to this one. Its static half (UB_Activity.cpp) answers what
// the other screens need before any screen exists: the shared camera,
// document, download, music, movie and picture folders (the browser's start
// folders), the system's API level and whether files are shared through the
// file provider, and the picture test by file-name extension. Its hand-over
// half (UB_ActivityReceive.cpp) opens a received file in the photo viewer or
// the video screen, with its folder's listing, whenever a screen that carries
// the component starts or the app gains the focus or resumes. On the desktop
// the platform's bridge answers from the XDG user directories and from the
// desktop activity (platform/native/native_activity.h). It keeps no state of
// its own; main thread only.
#include <array>
#include <string>

#include "platform/component.h"

class UB_Activity : public platform::Component {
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

    // Hand-over of a file another app sent: when the activity keeps one, it is
    // taken once (the activity forgets it), written to TLX_FileBrowseOption
    // with the listing of its folder and its position there, and opened in
    // "UB_ImageViewer" (a picture by isFileImage) or "UB_VideoPlayer"; the
    // viewer's back returns to the screen active now. When a viewer is the
    // active screen, the viewer's return screen stays as it was. Logs
    // "isReciveActivity" and "<AppName> receive URI: '<path>'" as information
    // (routine events on the desktop).
    static void isReciveActivity();
    // The path of the file that another app sent, or "" (also when the class
    // cannot be reached: the error "Not create class:<name>" is logged).
    static std::string getMediaUri();
    // Makes the activity forget the file, so that it is handed over once.
    static void clearMediaUri();
    static std::string getMediaUriAndroid();
    // Logs the error "Not create class: <name>" when the class cannot be reached.
    static void clearMediaUriAndroid();

    // The screen's reactions: on start, the options are loaded and a pending
    // file is handed over; focus and pause changes are logged as information, and
    // gaining the focus or resuming hands a pending file over too.
    void Start() override;
    void OnApplicationFocus(bool hasFocus) override;
    void OnApplicationPause(bool paused) override;
};
