export { Tip, AnchoredTip } from './Tip';
export { NoticeLayer, useNotices } from './Notices';
export type { NoticeRequest } from './noticeQueue';
