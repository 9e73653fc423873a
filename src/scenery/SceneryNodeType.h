#pragma once
// What a scenery component is and what a tap on it means, as its "typ" and "act" texts set them.

// The kind of a component (from "typ"); 6 is never produced. A component whose "typ" is no known word keeps
// NodeType_None.
enum _NodeType : int {
    NodeType_None = -1,
    NodeType_Btn = 0,           // "btn": a button with the picture
    NodeType_Png = 1,           // "png": a picture (a list-mode button)
    NodeType_Ani = 2,           // "ani": an animation
    NodeType_Pointer = 3,       // "pointer": a place for point-task markers
    NodeType_SinglePointer = 4, // "singlepointer": a place for the single point-task marker
    NodeType_Person = 5,        // "person": figures stand on it
    NodeType_Call = 7,          // "call": where the phone call shows
    NodeType_Car = 8,           // "car": the private car's button stands on it
    NodeType_Rubbish = 9,       // "rubbish": a piece of garbage
};

// What a tap on a component means (from "act", after the type word).
enum _ActType : int {
    ActType_None = 0,
    ActType_Scene = 1,         // "scene": travel to the location in "cmd"
    ActType_Collection = 2,    // "collection": a collection point
    ActType_List = 3,          // "list", "list_car", "list_bus", "list_plane": a travel list
    ActType_Pointer = 4,       // "typ" pointer
    ActType_SinglePointer = 5, // "typ" singlepointer
    ActType_Fitment = 6,       // an animation in a visited apartment
    ActType_Car = 7,           // "typ" car
    ActType_Rubbish = 8,       // "typ" rubbish
    ActType_Email = 9,         // "email": the mail box
};
