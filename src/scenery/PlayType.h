#pragma once
// How another player's figure is dressed, after the visitor kinds of the change-scene reply: 1 a befriended
// player, 2 a stranger player, 3 a befriended non-player character, 4 a stranger one, 5 a helping character.
enum M_PlayType : int {
    PlayType_None = 0,
    PlayType_FriendPlayer = 1,
    PlayType_StrangerPlayer = 2,
    PlayType_FriendNpc = 3,
    PlayType_StrangerNpc = 4,
    PlayType_HelpNpc = 5,
};
