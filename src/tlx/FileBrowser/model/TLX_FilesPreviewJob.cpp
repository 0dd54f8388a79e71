// The preview loader of a listing: a job resumed once per frame that walks
// the entries in list order, reads each one's camera data, decodes its
// picture off the main thread and makes its preview.
#include <cstdint>
#include <exception>

#include "platform/pictures/picture_request.h"
#include "platform/services/log.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/locale/CompositeFormat.h"

namespace tlx::FileBrowser {
namespace {

class PreviewJob : public platform::FrameJob {
  public:
    PreviewJob(std::weak_ptr<TLX_Files> files, uint64_t generation)
        : files_(std::move(files)), generation_(generation) {}

    bool Step() override {
        std::shared_ptr<TLX_Files> files = files_.lock();
        if (!files)
            return false;
        // The entries this job was started for were dropped: the loader
        // started for the new listing makes its previews.
        if (files->listingGeneration() != generation_)
            return false;
        switch (stage_) {
            case Stage::Begin:
                files->isStartLoadIcons = true;
                entry_ = files->getNextNoLoadIcon();
                return NextEntry(*files);
            case Stage::NextEntry:
                return NextEntry(*files);
            case Stage::AfterCameraData:
                return StartPicture(*files);
            case Stage::WaitingForPicture:
                return FinishPicture(*files);
        }
        return false;
    }

  private:
    enum class Stage { Begin, NextEntry, AfterCameraData, WaitingForPicture };

    // The end, or the camera data of the next entry.
    bool NextEntry(TLX_Files& files) {
        if (!entry_) {
            files.isStartLoadIcons = false;
            files.isEndLoadIcons = true;
            return false;
        }
        entry_->loadExif();
        stage_ = Stage::AfterCameraData;
        return true;
    }

    // Entries that are not pictures end here; pictures start decoding. The
    // picture is read by its path: an address made from the raw path would
    // mistake "#", "?", "%" or "\" in a name for address syntax. The address
    // form names the entry in the log only.
    bool StartPicture(TLX_Files& files) {
        const std::string path = entry_->getFullOsName();
        address_ = TLX_File::GetWWWFileName(path);
        if (!entry_->isImage())
            return EntryDone(files);
        try {
            // The worker scales the picture down to the preview's size too:
            // a camera photo of many megapixels would otherwise be copied
            // and scaled on the main thread within one frame. loadIcon then
            // finds the picture at its size already.
            request_ = platform::PictureRequest::ForFile(
                path, [](cv::Size size) { return TLX_File::PreviewSize(size.width, size.height); });
        } catch (const std::exception& e) {
            Failed(e.what());
            return EntryDone(files);
        }
        stage_ = Stage::WaitingForPicture;
        return true;
    }

    // The decoded picture becomes the preview; a failure is logged.
    bool FinishPicture(TLX_Files& files) {
        if (!request_->isDone())
            return true;
        if (!request_->error().empty()) {
            Failed(request_->error());
        } else {
            try {
                entry_->loadIcon(request_->TakeTexture());
            } catch (const std::exception& e) {
                Failed(e.what());
            }
        }
        request_.reset();
        return EntryDone(files);
    }

    void Failed(const std::string& reason) {
        platform::LogWarning(tlx::Format("error request [{0}, {1}]", {address_, reason}));
    }

    bool EntryDone(TLX_Files& files) {
        entry_->isLoadIcon = true;
        entry_ = files.getNextNoLoadIcon();
        stage_ = Stage::NextEntry;
        return true;
    }

    std::weak_ptr<TLX_Files> files_;
    uint64_t generation_;
    Stage stage_ = Stage::Begin;
    std::shared_ptr<TLX_File> entry_;
    std::string address_;
    std::unique_ptr<platform::PictureRequest> request_;
};

}  // namespace

std::unique_ptr<platform::FrameJob> TLX_Files::loadIcons() {
    return std::make_unique<PreviewJob>(weak_from_this(), listingGeneration_);
}

}  // namespace tlx::FileBrowser
