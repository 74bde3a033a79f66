// The requests a country builds for the host's services (the CCountry::Request...
// operations are declared with the country): kinds of relation change and the fields the
// services read.
#pragma once
#include "core/event_payloads.h"

// The royal-marriage requests (no names in the event table).
inline constexpr int kRequestProposeMarriage = 169;
inline constexpr int kRequestAcceptMarriage = 170;
inline constexpr int kRequestRejectMarriage = 171;
inline constexpr int kRequestBreakMarriage = 172;

// _CKVEVT_REQ_RELATION_ kinds.
inline constexpr int kRelationGift = 4;
inline constexpr int kRelationInsult = 5;
// The silver a gift carries; the host's relation changes of a gift and an insult.
inline constexpr float kGiftSilver = 10.0f;
inline constexpr float kGiftRelationChange = 10.0f;
inline constexpr float kInsultRelationChange = -20.0f;

// The two countries of a diplomatic request or answer: the first, then the second.
inline constexpr I32Field kRequestFirstCountry{20};
inline constexpr I32Field kRequestSecondCountry{24};
// _CKVEVT_EXEC_RELATION_: the relation change as a 32-bit float where the request holds 0.
inline constexpr F32Field kRelationAnswerChange{20};
// _CKVEVT_REQUEST_SPLIT_ARMY_, _CKVEVT_REQUEST_DISBAND_UNIT_, _CKVEVT_DISBAND_UNIT_ and the
// cancelled construction: the object's id.
inline constexpr IdField kRequestObject{20};

// A fresh event of the class its type is built with, addressed to the receiver.
CKVPayloadEvent* MakeRequestEvent(int type, const CObjectId& receiver);
