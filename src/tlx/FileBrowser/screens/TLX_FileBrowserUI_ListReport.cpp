// The face report of the scroll-list browser's videos: the menu's start step
// and the per-frame step that waits for the scan without holding a frame up.
#include "platform/native/open_url.h"
#include "platform/services/log.h"
#include "tlx/FileBrowser/model/TLX_File.h"
#include "tlx/FileBrowser/model/TLX_FileBrowseLocale.h"
#include "tlx/FileBrowser/model/TLX_Files.h"
#include "tlx/FileBrowser/screens/FileActionSteps.h"
#include "tlx/FileBrowser/screens/TLX_FileBrowserUI_List.h"
#include "tlx/FileBrowser/screens/VideoReportJob.h"
#include "tlx/MsgBox/TLX_MsgBoxUI.h"

namespace tlx::FileBrowser {

using L = TLX_FileBrowseLocale;
using tlx::MsgBox::TLX_MsgButtonType;
using tlx::MsgBox::TLX_MsgStatus;

// Only the first selected entry is reported, and the selection is dropped before any check can
// fail. reportJob_ is set only once Start has succeeded, so PollReport has nothing to follow after
// a failed start.
void TLX_FileBrowserUI_List::ActionReportStart() {
    // A report still being made blocks a second one; replacing reportJob_ here would end the
    // running scan.
    if (!Steps().ready() || reportJob_)
        return;
    const auto file = curFiles->getItemFirstSelect();
    if (!file)
        return;
    isShowActionMenu = false;
    curFiles->SetSelectAll(false);
    const L* t = curLocale.get();
    // Checked first: a scan whose page cannot be opened is of no use here.
    const std::string missing = platform::MissingUrlOpener();
    if (!missing.empty()) {
        platform::LogWarning("report: '" + missing + "' is not installed");
        ErrHelper->Error(TLX_MsgButtonType::OK, FileActionSteps::Text(t, &L::Error_ReportNoTool),
                         {missing});
        return;
    }
    auto job = std::make_unique<VideoReportJob>();
    std::string error;
    if (!job->Start(file->getFullOsName(), error)) {
        ErrHelper->Error(TLX_MsgButtonType::OK, FileActionSteps::Text(t, &L::Error_ReportFailed),
                         {file->FileName, error});
        return;
    }
    reportJob_ = std::move(job);
    // Kept for PollReport's failure box, because the selection is already cleared by then.
    reportName_ = file->FileName;
    // The box stays up while the scan runs; PollReport reads its Cancel from ErrHelper->Status.
    ErrHelper->Info(TLX_MsgButtonType::Cancel, FileActionSteps::Text(t, &L::Info_ReportMaking),
                    {reportName_});
}

void TLX_FileBrowserUI_List::PollReport() {
    if (!reportJob_ || !ErrHelper)
        return;
    // Tested before the job is polled, so a Cancel answered in the frame where the scan finishes
    // still wins and no page opens.
    if (ErrHelper->Status == TLX_MsgStatus::ReplyCancel) {
        platform::LogInfo("report: cancelled");
        reportJob_.reset();  // ends the scan
        ErrHelper->clear();
        return;
    }
    std::string error;
    const VideoReportJob::State state = reportJob_->Poll(error);
    if (state == VideoReportJob::State::Running)
        return;
    // Copied out first, since the reset on the next line destroys the job that supplies it.
    const std::string page = reportJob_->page();
    reportJob_.reset();
    // Takes down the busy box. It has to precede the Error call below, or it would clear the
    // failure message too.
    ErrHelper->clear();
    if (state == VideoReportJob::State::Failed) {
        ErrHelper->Error(TLX_MsgButtonType::OK,
                         FileActionSteps::Text(curLocale.get(), &L::Error_ReportFailed),
                         {reportName_, error});
        return;
    }
    platform::OpenLocalFile(page);
}

}  // namespace tlx::FileBrowser
