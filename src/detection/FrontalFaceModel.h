#pragma once
// The model of dlib's frontal face detector, ready to copy into a detector.
// dlib builds it by decoding a compressed copy compiled into the library,
// which takes about half a second; so the first use writes the decoded model
// to the cache folder (models/frontal_face_detector-dlib-<version>.dat, the
// model's dlib serialisation after a line naming the format and the SHA-256 of
// the rest), and later processes read that file in a few milliseconds. A file
// that is damaged, cut short or made for another dlib version is not used:
// the model is decoded again and the file written anew, with one log line.
#include <filesystem>

#include <dlib/image_processing/frontal_face_detector.h>

// The process's one model, read or made on first use (thread-safe).
const dlib::frontal_face_detector& FrontalFaceModel();

// The model through the copy at `copy`: read from it when it is sound, else
// decoded and written there (a copy that cannot be written costs only the
// speed of the next start).
dlib::frontal_face_detector ReadOrMakeFrontalFaceModel(const std::filesystem::path& copy);
