// Keeps the game library non-empty while folders fill up; scripts register themselves.
namespace skyrun {
int game_anchor = 0;
}
