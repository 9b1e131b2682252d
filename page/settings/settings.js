// Settings popup, opened by the title bar's "설정" pill. The popup itself is
// not built yet: this hook keeps the pill working until it is.
function openSettings() {
}
