/* The voice/IM library as the game links it: commands and results are records of numbered,
 * typed fields; results arrive in the callback given to YVIM_Init, on the library's own thread.
 * This build's library is the in-process substitute of platform/voice/VoiceSdk.h.
 *
 * Records: a request from yvpacket_get_parser() is owned by the library and handed back with
 * YVIM_SendCmd (or freed by YVIM_Release). A result record lives only during the callback, and so
 * do the sub-record holders made from it with yvpacket_get_parser_object(). Getters read element i
 * of a field; a missing element reads as "" or 0. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct yv_record yv_record;

/* Called on the library's thread for every result. */
typedef void (*yv_callback)(int module, int cmd, yv_record* result, void* context);

/* Starts the library; 0 on success. `context` is handed back to every callback. */
int YVIM_Init(yv_callback callback, void* context, unsigned appId, const char* workDir, int reserved);
/* Stops the library; results not yet delivered are dropped. */
void YVIM_Release(void);
/* Queues a command and takes `request`; 0 when accepted. May be called from inside the callback. */
int YVIM_SendCmd(int module, int cmd, yv_record* request);

/* A new, empty request record. */
yv_record* yvpacket_get_parser(void);
/* A sub-record holder that lives as long as `parent`. */
yv_record* yvpacket_get_parser_object(yv_record* parent);

/* Each setter replaces the field with one element. */
void parser_set_string(yv_record* record, int field, const char* text);
void parser_set_integer(yv_record* record, int field, int value);
void parser_set_uint8(yv_record* record, int field, uint8_t value);
void parser_set_uint32(yv_record* record, int field, uint32_t value);

/* Element i of a field; "" or 0 when absent. A string stays valid while the record lives. */
const char* parser_get_string(yv_record* record, int field, int i);
int parser_get_integer(yv_record* record, int field, int i);
uint8_t parser_get_uint8(yv_record* record, int field, int i);
uint32_t parser_get_uint32(yv_record* record, int field, int i);
/* Fills `sub` with the record element i of a field (emptied when absent). */
void parser_get_object(yv_record* record, int field, yv_record* sub, int i);
/* 1 when element i of the field is absent, else 0. */
int parser_is_empty(yv_record* record, int field, int i);

#ifdef __cplusplus
}
#endif
