#include "Notices.h"

namespace Settings {

std::vector<TNotice> RecoveryNotices(const storage::RecoveryReport& report, bool atStart)
{
    using Kind = TNotice::Kind;
    std::vector<TNotice> notices;
    if (!report.putBack.empty())
        notices.push_back({Kind::Warning, Notices::FilesPutBack{report.putBack, atStart}});
    if (!report.changedMeanwhile.empty())
        notices.push_back({Kind::Warning, Notices::FilesChangedSince{report.changedMeanwhile}});
    if (!report.damaged.empty())
        notices.push_back({Kind::Warning, Notices::DamagedJournals{report.damaged}});
    if (!report.unsettled.empty())
        notices.push_back({Kind::Error, Notices::FilesUnsettled{report.unsettled}});
    return notices;
}

std::vector<TNotice> SaveNotices(const TSaveReport& report)
{
    std::vector<TNotice> notices = RecoveryNotices(report.recovered, false);
    if (!report.takenOver.empty())
        notices.push_back({TNotice::Kind::Warning, Notices::LocksTakenOver{report.takenOver}});
    return notices;
}

} // namespace Settings
