// The "Z뉴스" badge. The program hands over the briefing's time stamp (at
// start-up as already seen, afterwards every two minutes); the badge blinks
// while the newest stamp is not the one counted as seen. Nothing is kept
// between runs.
var _briefingLastSeen = '';

function checkBriefingNew(ua) {
  var el = document.getElementById('cbBriefing');
  if (!el) return;
  if (ua && ua !== _briefingLastSeen) el.classList.add('briefing-new');
  else el.classList.remove('briefing-new');
}

function markBriefingSeen() {
  var el = document.getElementById('cbBriefing');
  if (el) el.classList.remove('briefing-new');
  if (window._briefingUpdatedAt) _briefingLastSeen = window._briefingUpdatedAt;
}
