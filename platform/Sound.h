// The desktop's own event sounds, for the timer's end.
#pragma once

// Plays the sound theme's "alarm-clock-elapsed" event through libcanberra, which the
// desktop's sound settings (volume, event sounds off) govern; falls back to the bell
// where libcanberra or a sound server is missing. Never blocks.
void playAlarmSound();
