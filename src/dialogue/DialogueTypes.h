#pragma once
// The small value types of the talk bubbles.

// The side a bubble opens to from its anchor: 0 to the right, 1 to the left. Code that knows only these two
// reads every value but 1 as the right side.
enum _DialogueFront : int {
    DialogueFront_Right = 0,
    DialogueFront_Left = 1,
};

// Whose name plate a bubble shows: a story character from the person store, or a temporary person (visitor,
// date or job partner, passer-by) from the task engine's temporary people.
enum _PersonBubbleType : int {
    PersonBubble_Story = 0,
    PersonBubble_Temporary = 1,
};

// Who handles the touches on a bubble: the bubble itself, or its owner.
enum _DialogueType : int {
    DialogueType_OwnTouch = 0,
    DialogueType_OwnerTouch = 1,
};

// Why the choices are pulled up: the talk ended, or the next line comes.
enum _DialogueStatue : int {
    DialogueStatue_End = 0,
    DialogueStatue_Next = 1,
};
