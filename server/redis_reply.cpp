/*
 * Copies a hiredis reply, nested arrays included, into a RedisReply of its own, because hiredis
 * frees the original once the callback returns.
 */
#include "redis_reply.h"

#include <hiredis/hiredis.h>

namespace parvanta::server {

RedisReply RedisReply::from(const redisReply& reply) {
    RedisReply copy;
    switch (reply.type) {
        case REDIS_REPLY_STATUS: copy.type = Type::Status; break;
        case REDIS_REPLY_ERROR: copy.type = Type::Error; break;
        case REDIS_REPLY_INTEGER: copy.type = Type::Integer; break;
        case REDIS_REPLY_STRING: copy.type = Type::String; break;
        case REDIS_REPLY_ARRAY: copy.type = Type::Array; break;
        // Nil lands here, and so does a reply type with no case above.
        default: copy.type = Type::Nil; break;
    }
    if (copy.type == Type::Integer) copy.integer = reply.integer;
    // Assigning with the explicit length keeps zero bytes inside a binary payload.
    if (reply.str && copy.type != Type::Integer && copy.type != Type::Array) copy.text.assign(reply.str, reply.len);
    if (copy.type == Type::Array) {
        copy.elements.reserve(reply.elements);
        for (std::size_t i = 0; i < reply.elements; ++i) copy.elements.push_back(from(*reply.element[i]));
    }
    return copy;
}

}  // namespace parvanta::server
