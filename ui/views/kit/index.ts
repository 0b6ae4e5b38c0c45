export { Tip, AnchoredTip } from './Tip';
export { NoticeLayer, useNoticeDismiss, useNotices } from './Notices';
export type { NoticeRequest } from './noticeQueue';
